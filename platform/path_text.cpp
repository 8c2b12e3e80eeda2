#include "platform/path_text.h"

#include "platform/sys/path_codec.h"
#include "platform/sys/xdg_lookup.h"
#include "platform/x_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString PathText(const std::string& bytes)
{
    const std::u16string text = sys::PathToUtf16(bytes);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string PathBytes(const QString& path)
{
    return sys::PathFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                                  static_cast<std::size_t>(path.size())));
}

void CopyPathToClipboard(const std::string& bytes)
{
    const QByteArray exact(bytes.data(), static_cast<qsizetype>(bytes.size()));
    auto* data = new TXTextMime;
    data->setData(QStringLiteral("text/plain"), exact);
    // What promises UTF-8 gets valid UTF-8: each bad byte as U+FFFD, the way names show.
    const QByteArray utf8 = QString::fromUtf8(exact).toUtf8();
    data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    if (!bytes.empty() && bytes.front() == '/') {
        const std::string url = "file://" + xdg::PercentEncode(bytes) + "\r\n";
        data->setData(QStringLiteral("text/uri-list"), QByteArray(url.data(), static_cast<qsizetype>(url.size())));
    }
    data->Utf8String = utf8;
    // STRING is Latin-1: a valid name goes as its text (the toolkit's way), a name that is
    // not text as its bytes, one character each, which is that name for whoever reads it so.
    data->String = utf8 == exact ? QString::fromUtf8(exact).toLatin1() : exact;
    SetClipboardXText(data);
}
