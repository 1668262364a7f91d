#include "settings/OwnerOnlyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

bool makeOwnerOnlyFolder(const QString& path)
{
    return QDir().mkpath(path);
}

bool openOwnerOnlyForAppend(QFile& file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

#else

namespace {

constexpr mode_t ownerOnlyFolder = S_IRWXU;
constexpr mode_t ownerOnlyFile = S_IRUSR | S_IWUSR;

} // namespace

bool makeOwnerOnlyFolder(const QString& path)
{
    if (mkdir(QFile::encodeName(path).constData(), ownerOnlyFolder) == 0) {
        return true;
    }
    return errno == EEXIST && QFileInfo(path).isDir();
}

// The file is made with its rights before Qt opens it by its name: a file object opened on a
// descriptor forgets its name when it is closed, and the log's is opened for every write.
bool openOwnerOnlyForAppend(QFile& file)
{
    const int fd = open(QFile::encodeName(file.fileName()).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, ownerOnlyFile);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

#endif
