/*
 * Talks to the X server over one shared Display connection that Open sets up and Close drops, so
 * Open or Ready must come before any other call here. Window facts are read from properties that
 * the window manager and the programs set, through WithProperty and Property; a missing property
 * or one in another format gives an empty result. Keys and clicks are faked through XTest, and the
 * screen is read back with XGetImage. WaitFor and SettledFrame poll with Qt's events running
 * between tries.
 */
#include "tests/xsession/x_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <vector>

namespace xs {
namespace {

// The one connection every function here uses; null until Open succeeds, and null again after
// Close.
Display* dpy = nullptr;

// Passing False for only_if_exists makes the server create the atom when needed, so a name no
// client has used yet still gets a usable atom.
Atom A(const char* name) { return XInternAtom(dpy, name, False); }

namespace {
// Calls fn(format, data, items) with a window property while XLib holds it.
template <class Fn>
void WithProperty(TWin w, const char* name, Atom type, Fn&& fn)
{
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 4096 items without deleting the property; fn runs only when the call succeeds
    // and hands back data, and the XLib buffer is freed only after fn has copied what it needs.
    if (XGetWindowProperty(dpy, w, A(name), 0, 4096, False, type, &actual, &format, &n, &after, &data) == Success &&
        data) {
        fn(format, data, n);
        XFree(data);
    }
}
} // namespace

// The items of a 32-bit property (XLib hands them over as longs).
std::vector<unsigned long> Property(TWin w, const char* name, Atom type)
{
    std::vector<unsigned long> out;
    WithProperty(w, name, type, [&](int format, const unsigned char* data, unsigned long n) {
        if (format == 32) {
            // XLib stores each 32-bit item in a long, even where long is 64 bits, so the buffer is
            // read as unsigned long and not as 32-bit values.
            const auto* v = reinterpret_cast<const unsigned long*>(data);
            out.assign(v, v + n);
        }
    });
    return out;
}

QString StringProperty(TWin w, const char* name, Atom type)
{
    QString s;
    WithProperty(w, name, type, [&](int format, const unsigned char* data, unsigned long n) {
        // Only 8-bit data is taken as text; n then counts bytes, decoded as UTF-8.
        if (format == 8)
            s = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
    });
    return s;
}

QStringList AtomNames(const std::vector<unsigned long>& atoms)
{
    QStringList names;
    for (unsigned long a : atoms)
        if (char* n = XGetAtomName(dpy, static_cast<Atom>(a))) {
            names << QString::fromLatin1(n);
            XFree(n);
        }
    return names;
}

// Installed by Open as the XLib error handler: returning 0 lets a request on a window that has
// already gone fail without the default handler ending the test process.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Sends a client message about w to the root window, with the masks a window manager listens on,
// which is how a window state change is asked of the manager; data holds at most five values, the
// size of data.l.
void SendToRoot(TWin w, const char* type, std::initializer_list<long> data)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = A(type);
    e.xclient.format = 32;
    int i = 0;
    for (long d : data)
        e.xclient.data.l[i++] = d;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    // Flushing sends the request now instead of leaving it in XLib's buffer until some later call.
    XFlush(dpy);
}

} // namespace

bool Open()
{
    // A second call reuses the connection that is already open.
    if (!dpy)
        dpy = XOpenDisplay(nullptr);
    if (dpy)
        XSetErrorHandler(IgnoreErrors);   // windows come and go under our feet
    return dpy != nullptr;
}

void Close()
{
    if (dpy)
        XCloseDisplay(dpy);
    dpy = nullptr;
}

bool ManagerRunning()
{
    // The root property names the manager's check window, and the manager counts as running only
    // while that window still exists, so a property left behind by a manager that has gone gives
    // false.
    const auto check = Property(DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !check.empty() && Exists(check[0]);
}

bool Ready()
{
    // Open has to succeed first, because ManagerRunning reads through dpy.
    return Open() && WaitFor([] { return ManagerRunning(); }, 10000);
}

QRect ScreenRect()
{
    const int s = DefaultScreen(dpy);
    return {0, 0, DisplayWidth(dpy, s), DisplayHeight(dpy, s)};
}

QList<TWin> Clients()
{
    QList<TWin> list;
    for (unsigned long w : Property(DefaultRootWindow(dpy), "_NET_CLIENT_LIST", XA_WINDOW))
        list << w;
    return list;
}

TWin FindWindow(int64_t pid, const QString& title)
{
    for (TWin w : Clients()) {
        const auto p = Property(w, "_NET_WM_PID", XA_CARDINAL);
        // Both the pid and the exact title have to match; a window lacking either property never
        // matches.
        if (!p.empty() && static_cast<int64_t>(p[0]) == pid && Title(w) == title)
            return w;
    }
    return 0;
}

// Reads only the UTF-8 _NET_WM_NAME, so a window that sets nothing but the older WM_NAME gives an
// empty title.
QString Title(TWin w) { return StringProperty(w, "_NET_WM_NAME", A("UTF8_STRING")); }

bool Exists(TWin w)
{
    XWindowAttributes a;
    // A zero status means the window is gone; the error this raises is silenced by IgnoreErrors.
    return XGetWindowAttributes(dpy, w, &a) != 0;
}

QRect Frame(TWin w)
{
    const auto ext = Property(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    XWindowAttributes a;
    // Null until the manager has set all four extents and the window is viewable; SettledFrame
    // relies on this to tell that the window is not framed yet.
    if (ext.size() != 4 || !XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // Gives the client area's top-left corner in root coordinates, without the decorations, which
    // the extents then add.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    // The extents come as left, right, top, bottom. For example, a client at (100, 50) sized
    // 400x300 with extents 2, 2, 24, 2 gives a frame at (98, 26) sized 404x326.
    const int l = static_cast<int>(ext[0]), r = static_cast<int>(ext[1]);
    const int t = static_cast<int>(ext[2]), b = static_cast<int>(ext[3]);
    return {x - l, y - t, a.width + l + r, a.height + t + b};
}

THints SizeHints(TWin w)
{
    THints h;
    XSizeHints sh{};
    long supplied = 0;
    if (!XGetWMNormalHints(dpy, w, &sh, &supplied))
        return h;
    // Each size is filled only when its flag bit is set, so an unset one stays an invalid QSize.
    if (sh.flags & PMinSize)
        h.Min = QSize(sh.min_width, sh.min_height);
    if (sh.flags & PMaxSize)
        h.Max = QSize(sh.max_width, sh.max_height);
    return h;
}

TMotif MotifHints(TWin w)
{
    TMotif m;
    const auto v = Property(w, "_MOTIF_WM_HINTS", A("_MOTIF_WM_HINTS"));
    // The first item is a flags word: its 1 bit makes the functions item meaningful and its 2 bit
    // the decorations item; a property of fewer than three items leaves Set false.
    if (v.size() >= 3) {
        m.Set = true;
        if (v[0] & 1)
            m.Functions = v[1];
        if (v[0] & 2)
            m.Decorations = v[2];
    }
    return m;
}

QStringList AllowedActions(TWin w) { return AtomNames(Property(w, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)); }

QStringList States(TWin w) { return AtomNames(Property(w, "_NET_WM_STATE", XA_ATOM)); }

void RequestClose(TWin w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = A("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(A("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    // Sent straight to the window, as a manager does, so the program may still ask or refuse;
    // TProgram::Exit retries for that reason and then checks the process.
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XFlush(dpy);
}

void RequestMaximise(TWin w)
{
    // Both maximised states go in one message, so the manager applies them together.
    SendToRoot(w, "_NET_WM_STATE",
               {1 /* add */, static_cast<long>(A("_NET_WM_STATE_MAXIMIZED_HORZ")),
                static_cast<long>(A("_NET_WM_STATE_MAXIMIZED_VERT")), 1 /* from an application */});
}

bool ReadSelection(const char* selection, const char* target, TSelection& out, int ms)
{
    out = {};
    const Window root = DefaultRootWindow(dpy);
    // A throwaway 1x1 window that is never mapped; it receives the SelectionNotify and the
    // converted data, and is destroyed at the end on every path.
    const Window w = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom property = A("OSTRIN_TEST_SELECTION");
    XConvertSelection(dpy, A(selection), A(target), property, w, CurrentTime);
    XFlush(dpy);
    XEvent e{};
    const bool answered = WaitFor([&] { return XCheckTypedWindowEvent(dpy, w, SelectionNotify, &e) != 0; }, ms);
    bool ok = false;
    // A property of None in the reply means the owner refused the target.
    if (answered && e.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // True deletes the property after reading, as the requestor's side of the selection
        // exchange asks.
        if (XGetWindowProperty(dpy, w, e.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &n,
                               &after, &data) == Success) {
            if (format == 8 && data)
                out.Bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
            else if (format == 32 && data)
                out.Bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n * sizeof(long)));
            if (char* name = type != None ? XGetAtomName(dpy, type) : nullptr) {
                out.Type = QString::fromLatin1(name);
                XFree(name);
            }
            // ok is true even when the format is neither 8 nor 32, in which case Bytes stays
            // empty.
            ok = true;
        }
        if (data)
            XFree(data);
    }
    XDestroyWindow(dpy, w);
    XFlush(dpy);
    return ok;
}

QStringList SelectionTargets(const char* selection)
{
    TSelection s;
    // The answer must have type ATOM; anything else gives an empty list.
    if (!ReadSelection(selection, "TARGETS", s) || s.Type != "ATOM")
        return {};
    // For example, 24 bytes with an 8-byte long give three atoms.
    std::vector<unsigned long> atoms(static_cast<std::size_t>(s.Bytes.size()) / sizeof(long));
    std::memcpy(atoms.data(), s.Bytes.constData(), atoms.size() * sizeof(long));
    return AtomNames(atoms);
}

QPoint ClientOrigin(TWin w)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y};
}

QImage Grab(const QRect& r)
{
    QImage out(r.size(), QImage::Format_RGB32);
    // Pre-filled with black, so a failed XGetImage, such as one for a rectangle reaching off the
    // screen, still gives a black image of the requested size.
    out.fill(Qt::black);
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), r.x(), r.y(), static_cast<unsigned>(r.width()),
                            static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
    if (!img)
        return out;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            out.setPixel(x, y, static_cast<QRgb>(XGetPixel(img, x, y) & 0xFFFFFF));
    XDestroyImage(img);
    return out;
}

namespace {
bool HaveXTest()
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(dpy, &event, &error, &major, &minor);
}
} // namespace

bool KeyChord(std::initializer_list<const char*> keysyms)
{
    if (!HaveXTest())
        return false;
    std::vector<KeyCode> codes;
    for (const char* name : keysyms) {
        // A name with no key in the current keyboard map returns false before any key goes down,
        // so no key is left held.
        const KeyCode c = XKeysymToKeycode(dpy, XStringToKeysym(name));
        if (!c)
            return false;
        codes.push_back(c);
    }
    for (KeyCode c : codes)
        XTestFakeKeyEvent(dpy, c, True, CurrentTime);
    // Keys come up in reverse order: for Alt_L then m, the sequence is Alt down, m down, m up, Alt
    // up, so the modifier covers the whole chord.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    // Waits until the server has processed the fake events; the program may still be handling them
    // when this returns.
    XSync(dpy, False);
    return true;
}

bool Click(QPoint at)
{
    if (!HaveXTest())
        return false;
    // The pointer moves first so that the press lands at the point, which is in root coordinates;
    // button 1 is the left button.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
    return true;
}

bool PopupShown(int64_t pid)
{
    Window root = 0, parent = 0;
    Window* kids = nullptr;
    unsigned n = 0;
    // Only top-level children of the root are examined. A menu is recognised as a viewable
    // override-redirect window that carries the process's _NET_WM_PID.
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < n && !shown; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable || !a.override_redirect)
            continue;
        const auto p = Property(kids[i], "_NET_WM_PID", XA_CARDINAL);
        shown = !p.empty() && static_cast<int64_t>(p[0]) == pid;
    }
    if (kids)
        XFree(kids);
    return shown;
}

bool WaitFor(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        // cond is checked before the deadline, so it runs at least once even when ms is 0.
        if (cond())
            return true;
        if (t.elapsed() > ms)
            return false;
        // Each round allows up to 10 ms of Qt events and then sleeps 20 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
    }
}

QRect SettledFrame(TWin w, int settleMs, int ms)
{
    QRect last;
    QElapsedTimer still, total;
    still.start();
    total.start();
    while (total.elapsed() < ms) {
        const QRect now = Frame(w);
        // Any change, including the frame turning null or non-null, restarts the stillness timer.
        if (now != last) {
            last = now;
            still.restart();
        } else if (!now.isNull() && still.elapsed() >= settleMs) {
            return now;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
    }
    return {};
}

} // namespace xs
