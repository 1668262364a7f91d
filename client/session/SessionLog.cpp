/*
 * Appends text to a log file that is opened and closed again for each write, so a log that could
 * not be written is tried again with the next text. start() must come before write(), which uses
 * the file without asking whether logging is on; the caller checks isOn(). A failure is put into
 * words once and then kept quiet until a write succeeds or start() is called.
 */
#include "session/SessionLog.h"

#include "console/ShownText.h"
#include "settings/OwnerOnlyFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

constexpr char logTimePattern[] = "yyyy-MM-dd_hh-mm-ss-zzz";

QString tr(const char* text)
{
    return QCoreApplication::translate("SessionLog", text);
}

} // namespace

SessionLog::SessionLog() = default;

SessionLog::~SessionLog() = default;

void SessionLog::start(const QString& folder)
{
    on = true;
    failureShown = false;
    // Only names the file; the first write creates it. The folder is not created here, so a
    // missing one shows up as a failed write.
    file = std::make_unique<QFile>(
        folder + QLatin1Char('/') +
        QDateTime::currentDateTime().toString(QLatin1String(logTimePattern)) +
        QStringLiteral(".log"));
}

void SessionLog::stop()
{
    on = false;
}

QString SessionLog::write(const QString& text)
{
    QString failure;
    // A log holds everything the server said, private messages included.
    if (openOwnerOnlyForAppend(*file)) {
        // UTF-8 on every system: Windows would otherwise write its ANSI code page.
        QTextStream stream(file.get());
        stream.setCodec("UTF-8");
        stream << withoutEscapeSequences(text);
        failureShown = false;
    } else if (!failureShown) {
        failureShown = true;
        failure = failureText();
    }
    // The stream has left its scope by now and flushed its text into the file, so closing loses
    // nothing.
    if (file->isOpen()) {
        file->close();
    }
    return failure;
}

QString SessionLog::failureText() const
{
    const QFileInfo info(file->fileName());
    const QFileInfo folder(info.absolutePath());
    QString reason;
    // The folder is looked at first, because a missing file is no reason in itself: the next write
    // would create it.
    if (!folder.exists()) {
        reason = tr("den Ordner %1 gibt es nicht").arg(QDir::toNativeSeparators(folder.filePath()));
    } else if (!folder.isDir()) {
        reason =
            tr("%1 ist eine Datei, kein Ordner").arg(QDir::toNativeSeparators(folder.filePath()));
    } else if (info.exists() && !info.isWritable()) {
        reason = tr("die Datei ist schreibgeschützt");
    } else if (!info.exists() && !folder.isWritable()) {
        reason = tr("im Ordner %1 darf Vexto nicht schreiben")
                     .arg(QDir::toNativeSeparators(folder.filePath()));
    } else {
        reason = tr("das System verweigert es (%1)").arg(file->errorString());
    }
    return tr("\n<Vexto> Das Log %1 lässt sich nicht schreiben: %2. \"Log\" bleibt an und "
              "versucht es mit jedem neuen Text wieder.\n")
        .arg(QDir::toNativeSeparators(info.filePath()), reason);
}
