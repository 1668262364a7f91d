/*
 * Checks when LoginPrompts reports that the server asks for the name or the password. Text goes in
 * through take(), which answers with the prompt it completed, and nameSent(), playerSent() and
 * reset() tell it how far the login has come. The password prompt counts only after nameSent(),
 * and a player's line after that ends the login until reset(). Some tests pass the bytes through
 * IncomingText first, cut at every position, and the rest call take() with finished text.
 */
#include "session/LoginPrompts.h"
#include "session/IncomingText.h"

#include <QTest>

namespace {

using Prompt = LoginPrompts::Prompt;

// The prompts a run of server bytes asks for, read in chunks cut at `cuts` as the window reads
// them. The name is taken as sent as soon as its prompt is reported.
QList<Prompt> promptsIn(LoginPrompts& prompts, const QByteArray& input, const QList<int>& cuts)
{
    // The decoder is new for each call, while `prompts` belongs to the caller and keeps its state,
    // so a second call can go on from where the first one stopped.
    IncomingText incoming;
    QList<Prompt> found;
    const auto take = [&](const QString& text) {
        const Prompt prompt = prompts.take(text);
        if (prompt == Prompt::Name) {
            // Has to happen before the next piece is taken, since a password prompt does not count
            // until the name is sent.
            prompts.nameSent();
        }
        if (prompt != Prompt::None) {
            found << prompt;
        }
    };
    int from = 0;
    for (const int cut : cuts + QList<int>{input.size()}) {
        take(incoming.take(input.constData() + from, cut - from));
        from = cut;
    }
    // The decoder may still hold the end of the input, such as a closing colour change; it goes
    // through the same check as the rest.
    take(incoming.flush());
    return found;
}

// No cut, each single cut, and every byte apart.
QList<QList<int>> everySplit(const QByteArray& input)
{
    // For the 11 bytes of "(Spieler) ?" this gives 12 lists: one without a cut, ten with a single
    // cut and one with all ten.
    QList<QList<int>> splits{{}};
    QList<int> everyByte;
    for (int cut = 1; cut < input.size(); ++cut) {
        splits.append({cut});
        everyByte.append(cut);
    }
    splits.append(everyByte);
    return splits;
}

} // namespace

class LoginPromptsTest : public QObject
{
    Q_OBJECT

private slots:
    // What the server sends before the name goes out, and what it sends after.
    void thePasswordCountsOnlyInTheNewestLineAfterTheName_data()
    {
        QTest::addColumn<QByteArray>("beforeName");
        QTest::addColumn<QByteArray>("afterName");
        QTest::addColumn<bool>("passwordAsked");
        QTest::newRow("the normal login") << QByteArray("Willkommen!\nName (neuer Spieler) ?")
                                          << QByteArray("Password: ") << true;
        // The colour changes lie inside the prompt words, so the search has to look past them.
        QTest::newRow("coloured prompts")
            << QByteArray("Name (neuer \x1b[1mSpieler\x1b[0m) ?")
            << QByteArray("\x1b[1;33mPass\x1b[0mword: \x1b[0m") << true;
        // The word "Password" comes before the name prompt here. Were it counted, the first result
        // would hold more than the name.
        QTest::newRow("a greeting that mentions it before the name prompt")
            << QByteArray("News: Password vergessen?\nName (neuer Spieler) ?")
            << QByteArray("Password: ") << true;
        QTest::newRow("the echoed name before the prompt, which has its line end")
            << QByteArray("(Spieler) ?") << QByteArray("Thorin\nPassword:\n") << true;
    }
    void thePasswordCountsOnlyInTheNewestLineAfterTheName()
    {
        QFETCH(QByteArray, beforeName);
        QFETCH(QByteArray, afterName);
        QFETCH(bool, passwordAsked);
        for (const QList<int>& cuts : everySplit(beforeName)) {
            LoginPrompts prompts;
            // Compares the whole list, so a second report of the same prompt fails as well as a
            // missing one.
            QCOMPARE(promptsIn(prompts, beforeName, cuts), QList<Prompt>{Prompt::Name});
            for (const QList<int>& laterCuts : everySplit(afterName)) {
                // A copy for each split of the later text: each run starts in the state right
                // after the name, untouched by the run before.
                LoginPrompts afterwards = prompts;
                QCOMPARE(promptsIn(afterwards, afterName, laterCuts),
                         passwordAsked ? QList<Prompt>{Prompt::Password} : QList<Prompt>{});
            }
        }
    }

    // Read as it came: when the line was the newest, it counted.
    void aLineThatIsNoLongerTheNewestInItsChunkDoesNotCount()
    {
        LoginPrompts prompts;
        QCOMPARE(prompts.take("(Spieler) ?"), Prompt::Name);
        prompts.nameSent();
        // The word stands in the first line, and "Willkommen zurück." follows it in the same
        // chunk. The empty line at the end does not bring the older line back.
        QCOMPARE(prompts.take("Gandalf ruft: Password!\nWillkommen zurück.\n\n"), Prompt::None);
        QCOMPARE(prompts.take("Password: "), Prompt::Password);
    }

    void withoutTheNameSentNothingButTheNamePromptCounts()
    {
        LoginPrompts prompts;
        QCOMPARE(prompts.take("Willkommen!\nPassword: "), Prompt::None);
        QCOMPARE(prompts.take("Password: "), Prompt::None);
        // The name prompt is reported although more text follows it on the same line. nameSent()
        // is left out on purpose, so the next password prompt still gives nothing.
        QCOMPARE(prompts.take("(Spieler) ?Password: "), Prompt::Name);
        QCOMPARE(prompts.take("Password: "), Prompt::None);
    }

    void thePasswordIsAskedOnceUntilANewConnection()
    {
        LoginPrompts prompts;
        QCOMPARE(prompts.take("(Spieler) ?"), Prompt::Name);
        prompts.nameSent();
        QCOMPARE(prompts.take("Password: "), Prompt::Password);
        // A rejected password brings the prompt again, but the stored one must not be sent a
        // second time.
        QCOMPARE(prompts.take("Falsch.\nPassword: "), Prompt::None);
        QCOMPARE(prompts.take("(Spieler) ?"), Prompt::None);
        prompts.reset();
        // reset() goes back to the very start: the password needs a new name prompt and a new
        // nameSent() first.
        QCOMPARE(prompts.take("Password: "), Prompt::None);
        QCOMPARE(prompts.take("(Spieler) ?"), Prompt::Name);
    }

    // The player's own line before the name changes nothing; after it, the login is theirs.
    void onceThePlayerAnswersAfterTheNameNoPromptCounts()
    {
        LoginPrompts prompts;
        // Without a sent name there is no login to take over, so the name prompt below still
        // counts.
        prompts.playerSent();
        QCOMPARE(prompts.take("(Spieler) ?"), Prompt::Name);
        prompts.nameSent();
        QCOMPARE(prompts.take("Unbekannt. Neu anlegen? "), Prompt::None);
        // From here on the player answers for themselves. Neither another player's message with
        // the word in it nor a real prompt may bring out the stored password.
        prompts.playerSent();
        QCOMPARE(prompts.take("Gandalf teilt dir mit: Password bitte nicht vergessen\n"),
                 Prompt::None);
        QCOMPARE(prompts.take("Password: "), Prompt::None);
        prompts.reset();
        QCOMPARE(prompts.take("(Spieler) ?"), Prompt::Name);
        prompts.nameSent();
        QCOMPARE(prompts.take("Password: "), Prompt::Password);
    }

    // A line without an end keeps only its last characters, enough for any prompt.
    void aLongUnfinishedLineStillEndsInItsPrompt()
    {
        LoginPrompts prompts;
        QCOMPARE(prompts.take("(Spieler) ?"), Prompt::Name);
        prompts.nameSent();
        // 100,000 characters without a line end, far more than has to be kept to recognise a
        // prompt.
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(prompts.take(QString(1000, QLatin1Char('x'))), Prompt::None);
        }
        // The prompt arrives in two halves, so "Pass" must still be in the kept tail when "word: "
        // completes it.
        QCOMPARE(prompts.take("Pass"), Prompt::None);
        QCOMPARE(prompts.take("word: "), Prompt::Password);
    }
};

// Creates an application object around the run, though none of these tests waits for an event.
QTEST_MAIN(LoginPromptsTest)
#include "LoginPromptsTest.moc"
