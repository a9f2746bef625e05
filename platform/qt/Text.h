#pragma once
// The system keeps every string as bytes in the ANSI code page, which is
// UTF-8 on POSIX and the user's code page on Windows; Qt wants QString.

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

namespace kw {

inline QString ToQString(const std::string& ansi)
{
    return QString::fromLocal8Bit(ansi.data(), static_cast<qsizetype>(ansi.size()));
}

inline std::string ToAnsi(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// A path as it is, not through the ANSI code page: UTF-16 on Windows, the
// file system's bytes on POSIX.
inline QString PathToQString(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace kw
