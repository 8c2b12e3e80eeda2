/*
 * Answers X selection requests for the plain-text targets from a TXTextMime's own bytes while this
 * program owns the clipboard. SetClipboardXText records the data in a native event filter, created
 * on first use, and then hands the data to the toolkit's clipboard. The filter answers UTF8_STRING
 * from Utf8String, and STRING or TEXT from String, by writing the property and sending the notify
 * itself. It returns false for every other request, so the toolkit serves those. Without xcb
 * support, only the toolkit call remains.
 */
#include "platform/x_clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(OSTRIN_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
// Defined only when the build has xcb and the toolkit has its xcb platform; everything X-specific
// below depends on it.
#define OSTRIN_X_TEXT 1
#endif

namespace {

#ifdef OSTRIN_X_TEXT

// Waits for the server's reply. A failed request gives XCB_ATOM_NONE, which the filter checks
// before matching a target against it.
xcb_atom_t Intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// Sees each selection request before the toolkit does and answers the text targets of the
// clipboard it holds; anything else goes on to the toolkit.
class TXTextServer final : public QAbstractNativeEventFilter {
public:
    explicit TXTextServer(xcb_connection_t* c)
        : conn_(c), clipboard_(Intern(c, "CLIPBOARD")), utf8_(Intern(c, "UTF8_STRING")), text_(Intern(c, "TEXT")),
          // One request carries the whole text; a longer one is left to the toolkit's
          // incremental transfer.
          maxBytes_(static_cast<qsizetype>(xcb_get_maximum_request_length(c)) * 4 - 64)
    {
    }

    // This is a QPointer, so once the clipboard deletes the data it reads null, and every request
    // goes back to the toolkit.
    QPointer<TXTextMime> Current;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !Current)
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        // Masking with 0x7F drops the bit that marks events sent by other clients, so sent
        // selection requests match as well.
        if ((ev->response_type & 0x7F) != XCB_SELECTION_REQUEST)
            return false;
        const auto* req = reinterpret_cast<const xcb_selection_request_event_t*>(ev);
        // Only CLIPBOARD requests are answered, and only while the toolkit still owns that
        // selection; after another client takes it, a stale Current is not used.
        if (req->selection != clipboard_ || clipboard_ == XCB_ATOM_NONE ||
            !QGuiApplication::clipboard()->ownsClipboard())
            return false;
        const QByteArray* bytes = nullptr;
        xcb_atom_t kind = XCB_ATOM_NONE;
        if (req->target == utf8_ && utf8_ != XCB_ATOM_NONE) {
            bytes = &Current->Utf8String;
            kind = utf8_;
        } else if (req->target == XCB_ATOM_STRING || (req->target == text_ && text_ != XCB_ATOM_NONE)) {
            bytes = &Current->String;
            kind = XCB_ATOM_STRING;
        }
        if (!bytes || bytes->size() > maxBytes_)
            return false;
        // A requestor that names no property is an old one: the target stands in for it.
        const xcb_atom_t property = req->property != XCB_ATOM_NONE ? req->property : req->target;
        // The property is replaced whole with 8-bit data of the chosen type, before the notify
        // tells the requestor to read it.
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, req->requestor, property, kind, 8,
                            static_cast<uint32_t>(bytes->size()), bytes->constData());
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = req->time;
        n.requestor = req->requestor;
        n.selection = req->selection;
        n.target = req->target;
        n.property = property;
        xcb_send_event(conn_, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        // Flushed at once, so the property change and the notify reach the server without waiting
        // for other output.
        xcb_flush(conn_);
        return true;
    }

private:
    xcb_connection_t* conn_;
    xcb_atom_t clipboard_, utf8_, text_;
    qsizetype maxBytes_;
};

// The one server of this program's X connection; null off X.
TXTextServer* Server()
{
    // Built on the first call only. If that call comes off X, or before the application exists,
    // null is kept for the rest of the run.
    static const std::unique_ptr<TXTextServer> server = []() -> std::unique_ptr<TXTextServer> {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return nullptr;
        auto s = std::make_unique<TXTextServer>(x11->connection());
        qGuiApp->installNativeEventFilter(s.get());
        return s;
    }();
    return server.get();
}

#endif

} // namespace

void SetClipboardXText(TXTextMime* data)
{
#ifdef OSTRIN_X_TEXT
    if (TXTextServer* s = Server())
        s->Current = data;
#endif
    // Current is set before the toolkit takes ownership, so the first request after this call
    // already finds the data.
    QGuiApplication::clipboard()->setMimeData(data);
}
