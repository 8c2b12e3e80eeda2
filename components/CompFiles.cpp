/*
 * Bridges Qt path strings and the byte-level component file helpers: Bytes encodes a QString path
 * with the platform's file-name encoding, and FromBytes decodes results back. FindCompFile and
 * CompSavePath both look a file name up case-insensitively in its folder, treating an empty folder
 * part as the current folder, and rebuild the path from the folder as given plus the name found on
 * disk. Reads are capped at kCompReadCap and leave the lines empty on failure; writes go through
 * an atomic replace; both report the reason through the error text.
 */
#include "components/CompFiles.h"

#include "components/core/comp_folder.h"
#include "components/core/comp_text.h"
#include "platform/sys/files.h"

#include <QCoreApplication>
#include <QFile>

namespace {

std::string Bytes(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString FromBytes(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

} // namespace

QString LibraryFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Library"); }

QString FindCompFile(const QString& path)
{
    const std::string p = Bytes(path);
    const std::string_view file = PathFile(p);
    if (file.empty())
        return {};
    const std::string_view folder = PathFolder(p);
    const std::string hit = sys::FindNoCase(folder.empty() ? std::string(".") : std::string(folder), std::string(file));
    if (hit.empty())
        return {};
    return FromBytes(std::string(PathFolder(p)) + hit);
}

bool ReadCompLines(const QString& path, TLines& lines, QString& error)
{
    std::string bytes, err;
    if (!sys::ReadRegularFile(Bytes(path), bytes, err, kCompReadCap)) {
        lines.Clear();
        error = QString::fromStdString(err);
        return false;
    }
    lines = TLines::FromBytes(std::move(bytes));
    return true;
}

bool WriteCompLines(const QString& path, const TLines& lines, QString& error)
{
    std::string why;
    if (!sys::WriteFileAtomic(Bytes(path), lines.TextView(), why)) {
        error = QString::fromStdString(why);
        return false;
    }
    return true;
}

QString CompSavePath(const QString& chosen)
{
    const std::string p = Bytes(chosen);
    std::string folder(PathFolder(p));
    const std::string upper = UpperFileName(p);
    const std::string hit = sys::FindNoCase(folder.empty() ? std::string(".") : folder, std::string(PathFile(upper)));
    if (!hit.empty())
        return FromBytes(folder + hit);
    // No file matches in any case, so the path with its file name upper-cased becomes the new
    // file's path.
    return FromBytes(upper);
}
