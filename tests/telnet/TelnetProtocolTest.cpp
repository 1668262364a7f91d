/*
 * Feeds raw telnet bytes to TelnetProtocol and compares the text that comes out, the answers
 * written back and the signals raised, in their order. A Recorder wires the callbacks to two logs,
 * and its parse() carries the text position from one call to the next. One large table runs twice,
 * first in one piece and then cut at each position and byte by byte, so a new row also tests what
 * the parser remembers between calls. The later tests cover outgoing bytes, reset(), window sizes
 * and terminal types, where earlier calls on the same Recorder decide the answer.
 */
#include "telnet/TelnetProtocol.h"

#include "Bytes.h"

#include <QRegularExpression>
#include <QTest>

#include <vector>

namespace {
// Drives a TelnetProtocol and records, in order, what it writes ("send …", consecutive writes
// joined) and signals.
struct Recorder
{
    QStringList events;
    QByteArray written;
    // The callbacks capture this, so a Recorder has to stay where it was constructed; the
    // callbacks of a copy would still log into the first object.
    TelnetProtocol protocol{{
        [this](const char* data, int len) {
            const QByteArray chunk(data, len);
            written += chunk;
            // Joining makes the expected events independent of how many writes one answer takes. A
            // signal in between starts a new entry, so the order of answers and signals stays
            // visible.
            if (!events.isEmpty() && events.last().startsWith(QLatin1String("send "))) {
                events.last() += escaped(chunk);
            } else {
                events << QStringLiteral("send ") + escaped(chunk);
            }
        },
        [] { return true; },
        [this] { events << QStringLiteral("endOfRecord"); },
        [this](bool echo) { events << (echo ? "echoLocal true" : "echoLocal false"); },
        [this](int textLength) {
            // textLength counts the text of the current parse alone. With "Name: " split after
            // three bytes, the mark comes with 3 in the second parse, and the 3 from the first
            // make the expected 6.
            events << QStringLiteral("promptMark after %1").arg(textBefore + textLength);
        },
    }};
    // Text of the earlier parses, so that a mark reads the same however the input is split.
    int textBefore = 0;

    // The text buffer is exactly as large as the input, so a longer text is a memory error.
    QByteArray parse(const QByteArray& input)
    {
        std::vector<char> text(static_cast<size_t>(input.size()));
        const int count = protocol.parseInput(input.constData(), input.size(), text.data());
        // Added after parseInput() has returned, since the promptMark callback runs during the
        // call and needs the total of the earlier parses without the current one.
        textBefore += count;
        return QByteArray(text.data(), count);
    }
};

QByteArray terminalTypeReply()
{
    return bytes("%FF%FA%18%00BrandorTerminal%FF%F0");
}

const QByteArray terminalTypeRequest = bytes("%FF%FA%18%01%FF%F0");
} // namespace

class TelnetProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesInputIntoTextAnswersAndSignals_data();
    void parsesInputIntoTextAnswersAndSignals();
    void parsesTheSameWhenSplitAcrossReads_data();
    void parsesTheSameWhenSplitAcrossReads();
    void commandsWithoutMeaningVanishWithoutEffect();
    void escapesOutgoingBytesForTheBinaryMode_data();
    void escapesOutgoingBytesForTheBinaryMode();
    void resetForgetsNegotiationsAndHalfParsedInput();
    void anOverlongTerminalTypeRequestIsStillAnswered();
    void reportsTheWindowSizeOnceTheServerAsks_data();
    void reportsTheWindowSizeOnceTheServerAsks();
    void theCapabilitiesTellOfTheScreenReaderWhileItIsOn();
    void aNewConnectionStartsTheTerminalTypesAgain();
};

void TelnetProtocolTest::parsesInputIntoTextAnswersAndSignals_data()
{
    // Both parsing tests use these columns: the raw input, the text that remains and the recorded
    // events. escaped() shows printable bytes as themselves, so option 42, written %2A in the
    // input, appears as * in the expected events.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("events");
    const QStringList none;
    const QString ttypeReply = QStringLiteral("send ") + escaped(terminalTypeReply());

    // Text and line ends.
    QTest::newRow("plain text passes") << bytes("look around") << bytes("look around") << none;
    QTest::newRow("IAC IAC is one byte 255") << bytes("a%FF%FFb") << bytes("a%FFb") << none;
    // A CR is not text yet when it arrives; the next byte decides whether it becomes a line end, a
    // NUL or nothing. The rows below go through the cases.
    QTest::newRow("CR LF is one LF") << bytes("a\r\nb") << bytes("a\nb") << none;
    QTest::newRow("LF CR is one LF") << bytes("a\n\rb") << bytes("a\nb") << none;
    QTest::newRow("CR CR is one LF") << bytes("a\r\rb") << bytes("a\nb") << none;
    // What a server writes as "\r\n" through a text-mode stream.
    QTest::newRow("CR CR LF is one LF")
        << bytes("eins\r\r\nzwei\r\r\ndrei") << bytes("eins\nzwei\ndrei") << none;
    QTest::newRow("CR CR then IAC IAC") << bytes("a\r\r%FF%FFb") << bytes("a\n%FFb") << none;
    QTest::newRow("CR LF then a lone LF is a blank line")
        << bytes("eins\r\n\nzwei") << bytes("eins\n\nzwei") << none;
    QTest::newRow("a lone LF then CR LF is a blank line")
        << bytes("eins\n\r\nzwei") << bytes("eins\n\nzwei") << none;
    QTest::newRow("a lone LF ends the line") << bytes("word\nnext") << bytes("word\nnext") << none;
    QTest::newRow("LF-only lines keep their blank line")
        << bytes("one\n\ntwo\n") << bytes("one\n\ntwo\n") << none;
    // The mark counts parsed text: a, LF, byte 255 and b make 4, although five bytes of input came
    // before the IAC GA.
    QTest::newRow("a lone LF before a command ends the line")
        << bytes("a\n%FF%FFb%FF%F9\n") << bytes("a\n%FFb\n") << QStringList{"promptMark after 4"};
    QTest::newRow("a lone CR joins the words") << bytes("word\rnext") << bytes("wordnext") << none;
    QTest::newRow("CR NUL yields NUL") << bytes("a\r%00b") << bytes("a%00b") << none;
    QTest::newRow("NUL in text is kept") << bytes("a%00b%00") << bytes("a%00b%00") << none;
    QTest::newRow("line ends fold by pairs")
        << bytes("a\r\n\r\n\n\rb") << bytes("a\n\n\nb") << none;
    QTest::newRow("a line end before IAC IAC is dropped")
        << bytes("a\r%FF%FFb") << bytes("a%FFb") << none;
    // Nothing is known yet about the byte after the CR, so it is held back. Were the next read to
    // begin with LF, the two would still form one line end.
    QTest::newRow("a trailing lone CR waits") << bytes("prompt\r") << bytes("prompt") << none;

    // Commands.
    QTest::newRow("IAC NOP vanishes") << bytes("a%FF%F1b") << bytes("ab") << none;
    QTest::newRow("IAC GA marks a prompt")
        << bytes("Name: %FF%F9") << bytes("Name: ") << QStringList{"promptMark after 6"};
    // The second mark counts from the start of the whole text: 7 for the first prompt, 14 for the
    // sentence, 1 for the folded line end and 7 for the second prompt make 29.
    QTest::newRow("a prompt ends at IAC GA, text goes on after it")
        << bytes("HP 20> %FF%F9Ein Ork kommt.\r\nHP 12> %FF%F9")
        << bytes("HP 20> Ein Ork kommt.\nHP 12> ")
        << QStringList{"promptMark after 7", "promptMark after 29"};
    QTest::newRow("IAC GA after a line end marks a prompt")
        << bytes("Willkommen\r\n> %FF%F9") << bytes("Willkommen\n> ")
        << QStringList{"promptMark after 13"};
    QTest::newRow("IAC EOR ends a record and marks a prompt")
        << bytes("prompt>%FF%EF") << bytes("prompt>")
        << QStringList{"endOfRecord", "promptMark after 7"};
    QTest::newRow("a line end before IAC EOR is dropped")
        << bytes("a\r%FF%EFb") << bytes("ab") << QStringList{"endOfRecord", "promptMark after 1"};

    // Sub-negotiations.
    QTest::newRow("TTYPE SEND gets the terminal type")
        << bytes("%FF%FA%18%01%FF%F0") << QByteArray() << QStringList{ttypeReply};
    QTest::newRow("TTYPE SEND with more payload gets the terminal type")
        << bytes("%FF%FA%18%01xyz%FF%F0") << QByteArray() << QStringList{ttypeReply};
    // The third type is repeated from then on, which tells the server that the list has ended. The
    // answers form one event because nothing is signalled between them.
    QTest::newRow("further TTYPE SENDs get the stand-in type, then the capabilities, repeated")
        << terminalTypeRequest + terminalTypeRequest + terminalTypeRequest + terminalTypeRequest
        << QByteArray()
        << QStringList{ttypeReply + "%FF%FA%18%00XTERM-256COLOR%FF%F0"
                                    "%FF%FA%18%00MTTS 269%FF%F0%FF%FA%18%00MTTS 269%FF%F0"};
    QTest::newRow("TTYPE IS is ignored") << bytes("%FF%FA%18%00foo%FF%F0") << QByteArray() << none;
    QTest::newRow("an empty TTYPE sub-negotiation is ignored")
        << bytes("%FF%FA%18%FF%F0") << QByteArray() << none;
    QTest::newRow("SEND for another option is ignored")
        << bytes("%FF%FA%1F%01%FF%F0") << QByteArray() << none;
    QTest::newRow("a NAWS sub-negotiation vanishes with its payload")
        << bytes("a%FF%FA%1F%00%50%00%18%FF%F0b") << bytes("ab") << none;
    // The doubled 255 must not be taken for the end: the payload runs on to IAC SE, and the tail
    // after SEND does not change the answer.
    QTest::newRow("IAC IAC inside a sub-negotiation is payload")
        << bytes("%FF%FA%18%01%FF%FFtail%FF%F0after") << bytes("after") << QStringList{ttypeReply};
    QTest::newRow("line-end bytes inside a sub-negotiation are payload")
        << bytes("%FF%FA%18%01\r\n%FF%F0x") << bytes("x") << QStringList{ttypeReply};
    // A missing IAC SE does not cost the first request its answer: both are answered, the second
    // with the next type in the list.
    QTest::newRow("IAC SB ends one sub-negotiation and starts the next")
        << bytes("%FF%FA%18%01%FF%FA%18%01%FF%F0") << QByteArray()
        << QStringList{ttypeReply + "%FF%FA%18%00XTERM-256COLOR%FF%F0"};
    // After IAC, the byte x neither ends the sub-negotiation nor stands for 255. It is swallowed,
    // the collected request is dropped without an answer, and parsing goes back to text.
    QTest::newRow("a malformed sub-negotiation is abandoned")
        << bytes("%FF%FA%18%01%FFxabc") << bytes("abc") << none;
    QTest::newRow("an abandoned sub-negotiation leaves its IAC SE ignored")
        << bytes("%FF%FA%18%01%FFxab%FF%F0c") << bytes("abc") << none;
    QTest::newRow("IAC SB IAC IAC is abandoned")
        << bytes("%FF%FA%FF%FFabc") << bytes("abc") << none;
    QTest::newRow("IAC SB IAC and another byte is ignored")
        << bytes("%FF%FA%FFxabc") << bytes("abc") << none;

    // Character sets.
    const QString accepted = QStringLiteral("send %FF%FA*%02UTF-8%FF%F0");
    const QString rejected = QStringLiteral("send %FF%FA*%03%FF%F0");
    // The byte after REQUEST is the separator and the names are split by it, so the semicolon here
    // and the space in the next row must both work.
    QTest::newRow("CHARSET REQUEST with UTF-8 among others gets ACCEPTED UTF-8")
        << bytes("%FF%FA%2A%01;ISO-8859-1;UTF-8;US-ASCII%FF%F0") << QByteArray()
        << QStringList{accepted};
    QTest::newRow("CHARSET REQUEST with another separator")
        << bytes("%FF%FA%2A%01 UTF-8 ISO-8859-1%FF%F0") << QByteArray() << QStringList{accepted};
    // The comparison ignores case, but the answer repeats the server's own spelling, so that it
    // matches the name on offer.
    QTest::newRow("CHARSET REQUEST is answered in the spelling offered")
        << bytes("%FF%FA%2A%01;utf-8%FF%F0") << QByteArray()
        << QStringList{"send %FF%FA*%02utf-8%FF%F0"};
    QTest::newRow("CHARSET REQUEST with a translation-table version")
        << bytes("%FF%FA%2A%01[TTABLE]%01;ISO-8859-1;UTF-8%FF%F0") << QByteArray()
        << QStringList{accepted};
    // UTF-8X starts with the wanted name and must still fail: whole names are compared, not
    // prefixes.
    QTest::newRow("CHARSET REQUEST without UTF-8 gets REJECTED")
        << bytes("%FF%FA%2A%01;ISO-8859-1;UTF-16;UTF-8X%FF%F0") << QByteArray()
        << QStringList{rejected};
    QTest::newRow("CHARSET REQUEST with an empty list gets REJECTED")
        << bytes("%FF%FA%2A%01%FF%F0") << QByteArray() << QStringList{rejected};
    QTest::newRow("CHARSET REQUEST with a separator only gets REJECTED")
        << bytes("%FF%FA%2A%01;%FF%F0") << QByteArray() << QStringList{rejected};
    QTest::newRow("a CHARSET translation table gets TTABLE-REJECTED")
        << bytes("%FF%FA%2A%04%01;x;%00%FF%F0") << QByteArray()
        << QStringList{"send %FF%FA*%05%FF%F0"};
    QTest::newRow("CHARSET ACCEPTED from the server is ignored")
        << bytes("%FF%FA%2A%02UTF-8%FF%F0") << QByteArray() << none;
    QTest::newRow("text around a CHARSET REQUEST stays joined")
        << bytes("a%FF%FA%2A%01;UTF-8%FF%F0b") << bytes("ab") << QStringList{accepted};

    // The option policy, one row per rule.
    QTest::newRow("WILL BINARY gets DO")
        << bytes("%FF%FB%00") << QByteArray() << QStringList{"send %FF%FD%00"};
    // The answers depend on the direction. WILL is agreed to for options 0, 1, 2, 25 and 42, DO
    // for 0, 1, 2, 24, 31 and 42; the other options in these rows are refused. A new option
    // therefore needs a decision for each side.
    QTest::newRow("WILL option 2 gets DO")
        << bytes("%FF%FB%02") << QByteArray() << QStringList{"send %FF%FD%02"};
    QTest::newRow("WILL END-OF-RECORD gets DO")
        << bytes("%FF%FB%19") << QByteArray() << QStringList{"send %FF%FD%19"};
    // For WILL and WONT the echo signal comes before the answer, for DO and DONT after it, and
    // comparing whole event lists makes this order count.
    QTest::newRow("WILL ECHO signals no local echo, then gets DO")
        << bytes("%FF%FB%01") << QByteArray() << QStringList{"echoLocal false", "send %FF%FD%01"};
    QTest::newRow("WILL SGA gets DONT")
        << bytes("%FF%FB%03") << QByteArray() << QStringList{"send %FF%FE%03"};
    QTest::newRow("WILL TTYPE gets DONT")
        << bytes("%FF%FB%18") << QByteArray() << QStringList{"send %FF%FE%18"};
    QTest::newRow("WILL NAWS gets DONT")
        << bytes("%FF%FB%1F") << QByteArray() << QStringList{"send %FF%FE%1F"};
    // The byte after WILL is the option even when it is 255; reading it as a new IAC would leave
    // the request unanswered and spoil the bytes after it.
    QTest::newRow("WILL option 255 gets DONT")
        << bytes("%FF%FB%FF") << QByteArray() << QStringList{"send %FF%FE%FF"};
    QTest::newRow("DO BINARY gets WILL")
        << bytes("%FF%FD%00") << QByteArray() << QStringList{"send %FF%FB%00"};
    QTest::newRow("DO option 2 gets WILL")
        << bytes("%FF%FD%02") << QByteArray() << QStringList{"send %FF%FB%02"};
    QTest::newRow("DO TTYPE gets WILL")
        << bytes("%FF%FD%18") << QByteArray() << QStringList{"send %FF%FB%18"};
    QTest::newRow("DO ECHO gets WILL, then signals local echo")
        << bytes("%FF%FD%01") << QByteArray() << QStringList{"send %FF%FB%01", "echoLocal true"};
    QTest::newRow("DO NAWS gets WILL and no size")
        << bytes("%FF%FD%1F") << QByteArray() << QStringList{"send %FF%FB%1F"};
    QTest::newRow("WILL CHARSET gets DO")
        << bytes("%FF%FB%2A") << QByteArray() << QStringList{"send %FF%FD*"};
    QTest::newRow("DO CHARSET gets WILL")
        << bytes("%FF%FD%2A") << QByteArray() << QStringList{"send %FF%FB*"};
    QTest::newRow("DO END-OF-RECORD gets WONT")
        << bytes("%FF%FD%19") << QByteArray() << QStringList{"send %FF%FC%19"};
    QTest::newRow("DO SGA gets WONT")
        << bytes("%FF%FD%03") << QByteArray() << QStringList{"send %FF%FC%03"};
    QTest::newRow("DO option 200 gets WONT")
        << bytes("%FF%FD%C8") << QByteArray() << QStringList{"send %FF%FC%C8"};
    QTest::newRow("WONT gets DONT")
        << bytes("%FF%FC%00") << QByteArray() << QStringList{"send %FF%FE%00"};
    QTest::newRow("WONT ECHO signals local echo, then gets DONT")
        << bytes("%FF%FC%01") << QByteArray() << QStringList{"echoLocal true", "send %FF%FE%01"};
    QTest::newRow("DONT gets WONT")
        << bytes("%FF%FE%18") << QByteArray() << QStringList{"send %FF%FC%18"};
    QTest::newRow("DONT ECHO gets WONT, then signals no local echo")
        << bytes("%FF%FE%01") << QByteArray() << QStringList{"send %FF%FC%01", "echoLocal false"};
    QTest::newRow("negotiation inside text leaves the text joined")
        << bytes("ab%FF%FD%18cd") << bytes("abcd") << QStringList{"send %FF%FB%18"};

    // Repeated requests: the same exchange is answered once, a change is answered again.
    QTest::newRow("a repeated WILL ECHO is not answered but signalled")
        << bytes("%FF%FB%01%FF%FB%01") << QByteArray()
        << QStringList{"echoLocal false", "send %FF%FD%01", "echoLocal false"};
    // Answering repetitions could start an endless exchange between both sides, so one answer goes
    // out for two equal requests.
    QTest::newRow("a repeated refused WILL is answered once")
        << bytes("%FF%FB%03%FF%FB%03") << QByteArray() << QStringList{"send %FF%FE%03"};
    QTest::newRow("a repeated DO is answered once")
        << bytes("%FF%FD%18%FF%FD%18") << QByteArray() << QStringList{"send %FF%FB%18"};
    QTest::newRow("a repeated refused DO is answered once")
        << bytes("%FF%FD%03%FF%FD%03") << QByteArray() << QStringList{"send %FF%FC%03"};
    QTest::newRow("a repeated WONT is answered once")
        << bytes("%FF%FC%05%FF%FC%05") << QByteArray() << QStringList{"send %FF%FE%05"};
    QTest::newRow("a repeated DONT is answered once")
        << bytes("%FF%FE%05%FF%FE%05") << QByteArray() << QStringList{"send %FF%FC%05"};
    // NAWS is exempt from the rule above, because a server that asks again is to hear the size
    // again.
    QTest::newRow("a repeated DO NAWS is answered every time")
        << bytes("%FF%FD%1F%FF%FD%1F%FF%FD%1F") << QByteArray()
        << QStringList{"send %FF%FB%1F%FF%FB%1F%FF%FB%1F"};
    QTest::newRow("WILL, WONT, WILL ECHO is answered each time")
        << bytes("%FF%FB%01%FF%FC%01%FF%FB%01") << QByteArray()
        << QStringList{"echoLocal false", "send %FF%FD%01",  "echoLocal true",
                       "send %FF%FE%01",  "echoLocal false", "send %FF%FD%01"};
    QTest::newRow("DO, DONT, DO BINARY is answered each time")
        << bytes("%FF%FD%00%FF%FE%00%FF%FD%00") << QByteArray()
        << QStringList{"send %FF%FB%00%FF%FC%00%FF%FB%00"};
    // Both requests get DONT, so the parser has to remember the last request and not the last
    // answer; comparing answers would silence the second one.
    QTest::newRow("WONT after a refused WILL is answered again")
        << bytes("%FF%FB%03%FF%FC%03") << QByteArray() << QStringList{"send %FF%FE%03%FF%FE%03"};
    QTest::newRow("DONT after a refused DO is answered again")
        << bytes("%FF%FD%03%FF%FE%03") << QByteArray() << QStringList{"send %FF%FC%03%FF%FC%03"};
    QTest::newRow("a refused WILL after WONT is answered again")
        << bytes("%FF%FC%03%FF%FB%03") << QByteArray() << QStringList{"send %FF%FE%03%FF%FE%03"};
    QTest::newRow("a refused DO after DONT is answered again")
        << bytes("%FF%FE%03%FF%FD%03") << QByteArray() << QStringList{"send %FF%FC%03%FF%FC%03"};
    // DO and WILL are remembered in separate places. With one shared place each request here would
    // look like a change, and four answers would go out instead of two.
    QTest::newRow("answers to DO and WILL of one option are kept apart")
        << bytes("%FF%FD%00%FF%FB%00%FF%FD%00%FF%FB%00") << QByteArray()
        << QStringList{"send %FF%FB%00%FF%FD%00"};
}

void TelnetProtocolTest::parsesInputIntoTextAnswersAndSignals()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, events);

    Recorder recorder;
    QCOMPARE(recorder.parse(input), text);
    QCOMPARE(recorder.events, events);
}

void TelnetProtocolTest::parsesTheSameWhenSplitAcrossReads_data()
{
    parsesInputIntoTextAnswersAndSignals_data();
}

void TelnetProtocolTest::parsesTheSameWhenSplitAcrossReads()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, events);

    // Both parts are non-empty: an input of three bytes is cut after byte 1 and after byte 2. A
    // one-byte input would skip the loop and be covered below.
    for (int split = 1; split < input.size(); ++split) {
        Recorder recorder;
        QByteArray joined = recorder.parse(input.left(split));
        joined += recorder.parse(input.mid(split));
        QVERIFY2(joined == text && recorder.events == events,
                 qPrintable(QStringLiteral("split after byte %1: text \"%2\", events %3")
                                .arg(split)
                                .arg(escaped(joined), recorder.events.join(" | "))));
    }

    // One cut interrupts a sequence once; single bytes interrupt it at each step, for example
    // between %FF, %FD and %18.
    Recorder byteByByte;
    QByteArray joined;
    for (const char byte : input) {
        joined += byteByByte.parse(QByteArray(1, byte));
    }
    QCOMPARE(joined, text);
    QCOMPARE(byteByByte.events, events);
}

void TelnetProtocolTest::commandsWithoutMeaningVanishWithoutEffect()
{
    // The range stops before 250, where SB, the four negotiation verbs and IAC itself begin; these
    // need further bytes or yield one. 240, SE, is included, as it has no effect outside a
    // sub-negotiation.
    for (int command = 0; command <= 249; ++command) {
        if (command == 239 || command == 249) { // EOR and GA mark prompts
            continue;
        }
        Recorder recorder;
        // Appending a char keeps command 0 as a byte, where a C string would end. The y shows that
        // the command takes no further byte with it.
        const QByteArray input = "x" + bytes("%FF") + char(command) + "y";
        QCOMPARE(recorder.parse(input), QByteArray("xy"));
        QVERIFY2(recorder.events.isEmpty(), qPrintable(QString::number(command)));
    }
}

void TelnetProtocolTest::escapesOutgoingBytesForTheBinaryMode_data()
{
    QTest::addColumn<QByteArray>("negotiation");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("wire");

    // One CR, one LF and one 255, so that each escaping rule shows once. Outside binary mode they
    // become CR NUL, CR LF and a doubled 255; in binary mode just the doubling remains.
    const QByteArray data = bytes("a\rb\nc%FF");
    const QByteArray plain = bytes("a\r%00b\r\nc%FF%FF");
    const QByteArray binary = bytes("a\rb\nc%FF%FF");
    QTest::newRow("outside binary mode") << QByteArray() << data << plain;
    QTest::newRow("after the server's DO BINARY") << bytes("%FF%FD%00") << data << binary;
    // WILL concerns what the server sends; the bytes going out follow its DO and DONT.
    QTest::newRow("the server's WILL BINARY changes nothing")
        << bytes("%FF%FB%00") << data << plain;
    QTest::newRow("DONT BINARY ends binary mode") << bytes("%FF%FD%00%FF%FE%00") << data << plain;
    QTest::newRow("a typed CR LF outside binary mode")
        << QByteArray() << bytes("\r\n") << bytes("\r%00\r\n");
    QTest::newRow("nothing to send") << QByteArray() << QByteArray() << QByteArray();
}

void TelnetProtocolTest::escapesOutgoingBytesForTheBinaryMode()
{
    QFETCH(QByteArray, negotiation);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, wire);

    Recorder recorder;
    recorder.parse(negotiation);
    recorder.written.clear();
    recorder.protocol.writeEscaped(data);
    QCOMPARE(recorder.written, wire);
}

void TelnetProtocolTest::resetForgetsNegotiationsAndHalfParsedInput()
{
    Recorder recorder;
    // Leaves three things behind: outgoing binary mode, an answered WILL ECHO and a lone IAC whose
    // command is still to come. The checks below look for each of them.
    recorder.parse(bytes("%FF%FD%00%FF%FB%01%FF"));
    recorder.protocol.reset();

    QCOMPARE(recorder.parse("x"), QByteArray("x"));
    recorder.written.clear();
    // In binary mode the LF would go out bare; CR LF shows that the mode is off again.
    recorder.protocol.writeEscaped("\n");
    QCOMPARE(recorder.written, QByteArray("\r\n"));

    recorder.written.clear();
    recorder.parse(bytes("%FF%FB%01"));
    QCOMPARE(recorder.written, bytes("%FF%FD%01"));

    // Now a complete request lacks just its IAC SE. After the reset, abc has to be text and the
    // IAC SE must not trigger the answer.
    recorder.parse(bytes("%FF%FA%18%01"));
    recorder.protocol.reset();
    recorder.written.clear();
    QCOMPARE(recorder.parse(bytes("abc%FF%F0")), QByteArray("abc"));
    QCOMPARE(recorder.written, QByteArray());
}

void TelnetProtocolTest::anOverlongTerminalTypeRequestIsStillAnswered()
{
    Recorder recorder;
    const QByteArray input = bytes("%FF%FA%18%01") + QByteArray(100000, 'x') + bytes("%FF%F0after");
    QCOMPARE(recorder.parse(input), QByteArray("after"));
    QCOMPARE(recorder.written, terminalTypeReply());
}

void TelnetProtocolTest::reportsTheWindowSizeOnceTheServerAsks_data()
{
    // Each step is a size ("80x24"), the reset of a new connection ("reset"), or bytes from
    // the server.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("written");
    const QByteArray will = bytes("%FF%FB%1F");
    // Width first, then height, each in two bytes with the high one first: 80 is %00%50 and 24 is
    // %00%18.
    const QByteArray size80x24 = bytes("%FF%FA%1F%00%50%00%18%FF%F0");
    const QByteArray size100x30 = bytes("%FF%FA%1F%00%64%00%1E%FF%F0");

    QTest::newRow("a size known before DO NAWS follows WILL")
        << QStringList{"80x24", "%FF%FD%1F"} << will + size80x24;
    QTest::newRow("a size known after DO NAWS goes out when it is known")
        << QStringList{"%FF%FD%1F", "80x24"} << will + size80x24;
    QTest::newRow("each change is reported, the same size once")
        << QStringList{"%FF%FD%1F", "80x24", "80x24", "100x30", "100x30"}
        << will + size80x24 + size100x30;
    QTest::newRow("every DO NAWS hears the size again")
        << QStringList{"80x24", "%FF%FD%1F", "%FF%FD%1F"} << will + size80x24 + will + size80x24;
    QTest::newRow("no size before the server asks")
        << QStringList{"80x24", "100x30"} << QByteArray();
    QTest::newRow("no size after DONT NAWS")
        << QStringList{"%FF%FD%1F", "80x24", "%FF%FE%1F", "100x30"}
        << will + size80x24 + bytes("%FF%FC%1F");
    QTest::newRow("WILL NAWS from the server is refused and gets no size")
        << QStringList{"80x24", "%FF%FB%1F"} << bytes("%FF%FE%1F");
    // 255 is %00%FF and 511 is %01%FF; each 255 is doubled, as a single one would be read as the
    // start of a command.
    QTest::newRow("a byte 255 in the size is doubled")
        << QStringList{"%FF%FD%1F", "255x511"} << will + bytes("%FF%FA%1F%00%FF%FF%01%FF%FF%FF%F0");
    // 70000 exceeds 65535, so the width becomes %FF%FF, doubled to four bytes, while the height 0
    // is sent as it is. Keeping just the low 16 bits would report 4464 instead.
    QTest::newRow("sizes beyond two bytes are cut to the largest")
        << QStringList{"%FF%FD%1F", "70000x0"} << will + bytes("%FF%FA%1F%FF%FF%FF%FF%00%00%FF%F0");
    QTest::newRow("the size outlasts the connection, the server's request does not")
        << QStringList{"%FF%FD%1F", "80x24", "reset", "100x30", "%FF%FD%1F"}
        << will + size80x24 + will + size100x30;
}

void TelnetProtocolTest::reportsTheWindowSizeOnceTheServerAsks()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, written);

    Recorder recorder;
    static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)$"));
    for (const QString& step : steps) {
        const QRegularExpressionMatch match = size.match(step);
        if (match.hasMatch()) {
            recorder.protocol.setWindowSize(match.captured(1).toInt(), match.captured(2).toInt());
        } else if (step == QLatin1String("reset")) {
            recorder.protocol.reset();
        } else {
            QCOMPARE(recorder.parse(bytes(qPrintable(step))), QByteArray());
        }
    }
    QCOMPARE(escaped(recorder.written), escaped(written));
}

void TelnetProtocolTest::theCapabilitiesTellOfTheScreenReaderWhileItIsOn()
{
    Recorder recorder;
    recorder.protocol.setScreenReader(true);
    recorder.parse(terminalTypeRequest + terminalTypeRequest + terminalTypeRequest);
    // ANSI 1, UTF-8 4, 256 colours 8, screen reader 64, true colour 256.
    QVERIFY2(recorder.written.endsWith(bytes("%FF%FA%18%00MTTS 333%FF%F0")),
             qPrintable(escaped(recorder.written)));

    // The number is worked out for each answer: a fourth request in the same connection gives 333
    // - 64 = 269 as soon as the screen reader is off.
    recorder.protocol.setScreenReader(false);
    recorder.written.clear();
    recorder.parse(terminalTypeRequest);
    QCOMPARE(recorder.written, bytes("%FF%FA%18%00MTTS 269%FF%F0"));
}

void TelnetProtocolTest::aNewConnectionStartsTheTerminalTypesAgain()
{
    Recorder recorder;
    recorder.parse(terminalTypeRequest + terminalTypeRequest);
    // Without the reset the third request would bring the capabilities; with it, the list starts
    // at the first type again.
    recorder.protocol.reset();
    recorder.written.clear();
    recorder.parse(terminalTypeRequest);
    QCOMPARE(recorder.written, terminalTypeReply());
}

// The parser is called directly and needs no event loop, so no application object is created. The
// moc file is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TelnetProtocolTest)
#include "TelnetProtocolTest.moc"
