#pragma once
// The X clipboard's plain-text targets for a text that has no faithful UTF-8 form. The
// toolkit serves UTF8_STRING, STRING and TEXT from the very bytes it gives under
// "text/plain", so exact bytes there would put invalid UTF-8 under UTF8_STRING. While this
// program owns the clipboard with a TXTextMime, those three targets are answered from its
// own fields; every other target, and every other platform, stays with the toolkit.
#include <QByteArray>
#include <QMimeData>

class TXTextMime : public QMimeData {
    Q_OBJECT
public:
    QByteArray Utf8String;  // UTF8_STRING: valid UTF-8
    QByteArray String;      // STRING and TEXT
};

// Puts data on the clipboard (which takes it over) and answers its X text targets.
void SetClipboardXText(TXTextMime* data);
