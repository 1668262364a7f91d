/*
 * Tests SettingsModel against the real settings file: how stored text turns into typed values, in
 * which form the setters write, and when changed is emitted. Each test and data row starts without
 * a file and either fills in the defaults or writes the one key it needs. One side of a check
 * usually goes round the model, through a separate QSettings object or the raw bytes, so that a
 * mistake made alike in reading and writing does not cancel itself out. The last test puts two
 * models on the same file.
 */
#include "SettingsFileFixture.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsModel.h"

#include "BuildConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

void writeRaw(const char* group, const QString& key, const QString& value)
{
    // The object is deleted on return, which brings the value to disk before the caller reads it
    // through a model.
    std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
    settings->setValue(QLatin1String(group) + QLatin1Char('/') + key, value);
}

// With the line ends as Linux writes them: Windows ends each line with CR LF.
QByteArray fileContent()
{
    QFile file(settingsFilePath());
    // A file that cannot be opened gives no bytes, so a search for an expected line fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace("\r\n", "\n") : QByteArray();
}

// Names the getter a data row is about. The rows carry it as an int, and the test casts it back.
enum Reader
{
    Tls,
    Autologin,
    Speech,
    Theme,
    Port,
    Visible
};

// Returns a QVariant so that one table can hold expected values of type bool, int and text.
QVariant read(Reader reader, const SettingsModel& model)
{
    switch (reader) {
    case Tls:
        return model.tls();
    case Autologin:
        return model.autologin();
    case Speech:
        return model.speech();
    case Theme:
        return model.theme();
    case Port:
        return model.port();
    case Visible:
        // Leaves the switch for the code below, since this getter alone returns an optional.
        break;
    }
    const std::optional<bool> visible = model.buttonsVisible();
    // An empty optional becomes a text, which keeps the third state apart from false.
    return visible ? QVariant(*visible) : QVariant(QStringLiteral("nothing said"));
}

} // namespace

// The settings file beside this test's executable, read and written through the model.
class SettingsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QFile::remove(settingsFilePath()); }

    // What the file holds, as the program has always read it.
    void valuesAreReadAsTheirTypes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // "-": the key is absent
        QTest::addColumn<int>("reader");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("tls 1") << "User/tls"
                               << "1" << int(Tls) << QVariant(true);
        QTest::newRow("tls 0") << "User/tls"
                               << "0" << int(Tls) << QVariant(false);
        // Encryption is on unless the file says "0": other text and a missing key both read as
        // true.
        QTest::newRow("tls other text") << "User/tls"
                                        << "nein" << int(Tls) << QVariant(true);
        QTest::newRow("tls absent") << "User/tls"
                                    << "-" << int(Tls) << QVariant(true);
        QTest::newRow("autologin 1") << "User/autologin"
                                     << "1" << int(Autologin) << QVariant(true);
        // The opposite rule to tls: only "1" switches this on, so 2 and plain text read as false.
        QTest::newRow("autologin 2") << "User/autologin"
                                     << "2" << int(Autologin) << QVariant(false);
        QTest::newRow("autologin text") << "User/autologin"
                                        << "ja" << int(Autologin) << QVariant(false);
        QTest::newRow("speech 1") << "User/speech"
                                  << "1" << int(Speech) << QVariant(true);
        QTest::newRow("speech absent") << "User/speech"
                                       << "-" << int(Speech) << QVariant(false);
        QTest::newRow("mode 3") << "User/mode"
                                << "3" << int(Theme) << QVariant(3);
        // Text that is no number reads as theme 0, while a number outside the themes is handed on
        // unchanged, as the next row shows with 7. The caller has to cope with it.
        QTest::newRow("mode text") << "User/mode"
                                   << "hell" << int(Theme) << QVariant(0);
        QTest::newRow("mode outside") << "User/mode"
                                      << "7" << int(Theme) << QVariant(7);
        QTest::newRow("port") << "User/port"
                              << "4000" << int(Port) << QVariant(4000);
        // Here too text becomes 0, with no fall back to the default port.
        QTest::newRow("port text") << "User/port"
                                   << "vier" << int(Port) << QVariant(0);
        QTest::newRow("buttons 1") << "Buttons/buttons_vis"
                                   << "1" << int(Visible) << QVariant(true);
        QTest::newRow("buttons 0") << "Buttons/buttons_vis"
                                   << "0" << int(Visible) << QVariant(false);
        // Only 0 and 1 say something about the buttons; another number gives an empty optional.
        QTest::newRow("buttons 5")
            << "Buttons/buttons_vis"
            << "5" << int(Visible) << QVariant(QStringLiteral("nothing said"));
        // Text counts as 0 and so means hidden, unlike the 5 above.
        QTest::newRow("buttons text") << "Buttons/buttons_vis"
                                      << "x" << int(Visible) << QVariant(false);
    }
    void valuesAreReadAsTheirTypes()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, reader);
        QFETCH(QVariant, expected);
        // For "-" nothing is written, and as init() has removed the file, the key is really
        // absent. The block closes the outside QSettings object before the model is built.
        if (stored != QLatin1String("-")) {
            std::unique_ptr<QSettings> settings(openSettingsFileFromOutside());
            settings->setValue(key, stored);
        }
        // fillInDefaults is not called, so an absent key is judged by the getter and not by a
        // default written to the file.
        const SettingsModel model;
        QCOMPARE(read(Reader(reader), model), expected);
    }

    void aFreshFileReadsAsTheDefaults()
    {
        SettingsModel::fillInDefaults();
        const SettingsModel model;
        QCOMPARE(model.theme(), 0);
        QCOMPARE(model.address(), QString::fromUtf8(BuildConfig::gameHost));
        QCOMPARE(model.port(), 4712);
        QVERIFY(model.tls());
        QVERIFY(!model.autologin());
        QCOMPARE(model.login(), QString());
        QCOMPARE(model.storedPassword(), QString());
        QCOMPARE(model.installationKey().size(), 32);
        QVERIFY(!model.speech());
        QCOMPARE(model.button(2).label, QString("Ausrüstung"));
        QCOMPARE(model.button(2).command, QString("ausruestung"));
        QCOMPARE(model.button(10).label, QString("freier Button 5"));
        QCOMPARE(model.button(10).command, QString());
        QCOMPARE(model.buttonsVisible(), std::optional<bool>(true));
    }

    void writesLeaveTheFileInItsOwnForm()
    {
        SettingsModel::fillInDefaults();
        {
            // The model is destroyed at the end of this block, before the file is read as bytes.
            SettingsModel model;
            model.setTls(false);
            model.setAutologin(true);
            model.setSpeech(true);
            model.setPort(4000);
            model.setTheme(3);
            model.setButtonsVisible(false);
            model.setButtonLabel(4, QStringLiteral("Grüße"));
            model.setButtonCommand(4, QStringLiteral("sag hallo;winke"));
            model.setLogin(QStringLiteral("Thorin"));
            // One call remembers two entries, one for the name and one for the address, each with
            // the port. The name is stored in lower case and the IPv4 address wrapped in IPv6 form
            // is stored as plain IPv4.
            model.rememberTlsHost(QStringLiteral("Mud.Beispiel.de"),
                                  QHostAddress("::ffff:10.0.0.1"), 4712);
        }
        const QByteArray file = fileContent();
        // Switches are written as 0 and 1, and a value with a semicolon gets quotes. Each sample
        // ends with the line break, so "port=4000" would not match a longer number. The literal
        // for "Grüße" is split before its last letter because e is a hex digit and would be read
        // as part of the escape in front of it.
        for (const QByteArray& line :
             {QByteArray("tls=0\n"), QByteArray("autologin=1\n"), QByteArray("speech=1\n"),
              QByteArray("port=4000\n"), QByteArray("mode=3\n"), QByteArray("buttons_vis=0\n"),
              QByteArray("button4text=Gr\xc3\xbc\xc3\x9f"
                         "e\n"),
              QByteArray("button4cmd=\"sag hallo;winke\"\n"), QByteArray("login=Thorin\n"),
              QByteArray("tls_hosts=mud.beispiel.de:4712, 10.0.0.1:4712\n")}) {
            QVERIFY2(file.contains(line), line.constData());
        }
    }

    void aChangeIsAnnouncedOnceAndOnlyWhenTheValueChanges()
    {
        SettingsModel::fillInDefaults();
        SettingsModel model;
        QSignalSpy changes(&model, &SettingsModel::changed);
        model.setPort(4000);
        model.setPort(4000);
        model.setButtonCommand(7, QStringLiteral("norden"));
        model.setTls(true); // the default already
        model.rememberTlsHost(QStringLiteral("a.de"), QHostAddress(), 23);
        model.rememberTlsHost(QStringLiteral("a.de"), QHostAddress(), 23);
        // Three of the six calls change something: the first setPort, the command of button 7,
        // which was empty, and the first rememberTlsHost. The repeated calls and tls, which is
        // true by default, must stay silent.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(changes.at(0).at(0).value<SettingsModel::Setting>(), SettingsModel::Setting::Port);
        QCOMPARE(changes.at(1).at(0).value<SettingsModel::Setting>(),
                 SettingsModel::Setting::Buttons);
        QCOMPARE(changes.at(2).at(0).value<SettingsModel::Setting>(),
                 SettingsModel::Setting::TlsHosts);
        // The name is compared without regard to case, but the port belongs to the entry: the host
        // known on 23 is unknown on 24.
        QVERIFY(model.isKnownTlsHost(QStringLiteral("A.DE"), 23));
        QVERIFY(!model.isKnownTlsHost(QStringLiteral("a.de"), 24));
    }

    // What one object wrote on the file, another reads at once: how the window sees what a
    // dialog on its own model stored.
    void whatIsWrittenOnTheFileIsReadAtOnce()
    {
        SettingsModel::fillInDefaults();
        // Both models exist before the write, so window can only see the new command by looking at
        // the shared state again and not at a copy from its construction. Nothing is called to
        // refresh it. The second check does the same with a write that goes past the models.
        SettingsModel window;
        SettingsModel dialog;
        dialog.setButtonCommand(7, QStringLiteral("sag hallo"));
        QCOMPARE(window.button(7).command, QString("sag hallo"));
        writeRaw(SettingsKey::userGroup, QLatin1String(SettingsKey::login), "Bromir");
        QCOMPARE(window.login(), QString("Bromir"));
    }
};

// Runs without a GUI application, as the model needs no widgets.
QTEST_GUILESS_MAIN(SettingsModelTest)
#include "SettingsModelTest.moc"
