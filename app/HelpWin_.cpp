/*
 * Pages through a fixed table of usage hints in a small tool window that never takes the keyboard.
 * kPages holds pages 0 to 11, each with a picture name and position. PageText and PagePicture turn
 * a page number into text and a resource path, and page kLastPage has closing text only. AltHint
 * shows the current Page, and the Next and Previous buttons step Page and enable or disable each
 * other. After every action the frame is activated again. THintLabel paints the text so that lines
 * passing beside the picture stop before it.
 */
#include "app/HelpWin_.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <array>

#include "app/Main_.h"

namespace {

// Picture is the resource base name; Left and Top place the picture in the window's coordinates.
struct THelpPage {
    const char* Picture;
    int Left, Top;
    const char* Text;   // \r breaks the line
};

// Indexes 0 to 11 are the pictured pages; page kLastPage (12) has no entry here, only the closing
// text.
const std::array<THelpPage, 12> kPages = {{
    {"HELPBMP", 80, 4,
     "\rUse the NEXT and PREVIOUS buttons to navigate to new help topics. \rThe CLOSE button will hide this "
     "window.\rUse the mouse to relocate the Window."},
    {"FILENEW", 235, 5,
     "Start a new Circuit Schematic by \rselecting the FILE - NEW menu \ritem.\rOr load a saved Circuit "
     "Schematic by \rselecting the FILE - OPEN menu item."},
    {"TOOLBAR", 120, 7,
     "Use the top  \rTool Bar to select the desired shape to \rplace on the schematic.\rThe location and size "
     "of the shape is set \rby mouse cursor \"click and drag\". "},
    {"COMP", 186, 14,
     "USING  COMPONENTS \r  First activate the Select \r  button, to choose desired \r  component. Then use the "
     "Place button, \r  and mouse click, to place Components."},
    {"ROTFLP", 220, 27,
     "FLIP/ROTATE COMPONENTS \r  A selected component can be \r  flipped, rotated, and mirrored. \r  This can "
     "be achieved by the \r  toolbar buttons, or the keys F, R, & M."},
    {"MOUSEL", 227, 7,
     "SELECTING  OBJECTS \r  First activate the Arrow toolbar\r  button, then use the left Mouse \r  Button to "
     "select shapes.  Use the \r  SHIFT key to select multiple shapes."},
    {"MOVEC", 218, 15,
     "MOVING  OBJECTS \r  Once an object is selected \r  a blue \"Move Box\" displays.\r  Left mouse click and "
     "drag of the \r  \"Move Box\" will allow repositioning. "},
    {"RESZE", 220, 27,
     "RE-SIZE  SHAPES \r  When a shape is selected \r  a red \"Resize Box\" displays.\r  Left mouse click and "
     "drag of the \r  \"Resize Box\" will allow re-sizing. "},
    {"SELREC", 223, 30,
     "SELECTING  MANY  SHAPES \r  Left mouse click and drag, in \r  an empty space, will produce \r  the "
     "\"Select Area\" box. \r  All objects in the box will be selected."},
    {"MOUSER", 223, 30,
     "MOVING MANY SHAPES \r  When objects are selected the \r  Right Mouse Button can be\r  used to move all the "
     "selected \r  objects, by right click and drag."},
    {"KEYPD", 223, 18,
     "MOVING MANY SHAPES \r  The Arrow Keys can also be \r  used to move selected objects.\r  Any selected "
     "object will move in the, \r  corresponding arrow key direction."},
    {"CPYPRT", 200, 18,
     "EDITING OBJECTS \r  Selected objects can be \r  copied, pasted, deleted, \r  and duplicated. \r  Printing "
     "of schematic is also possible."},
}};

// True exactly for valid indexes into kPages, so kPages may be indexed after this check.
bool HasPicture(int32_t page) { return page >= 0 && page < static_cast<int32_t>(kPages.size()); }

QRect PrimaryScreen()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry();
    // Without a primary screen, placement uses an assumed 1024 by 768 screen at the origin.
    return {0, 0, 1024, 768};
}

} // namespace

// Any number outside 0 to 12 gets a "No Help Topic" text; for example, page 13 gives "No Help
// Topic for number - 13".
QString THelpWin::PageText(int32_t page)
{
    QString text;
    if (HasPicture(page))
        text = QString::fromLatin1(kPages[static_cast<std::size_t>(page)].Text);
    else if (page == kLastPage)
        text = QStringLiteral("The help topic is complete.");
    else
        text = QStringLiteral("No Help Topic for number - ") + QString::number(page);
    // THintLabel splits paragraphs on '\n', so the table's CRs must be turned into LFs here.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString THelpWin::PagePicture(int32_t page)
{
    if (!HasPicture(page))
        return {};
    // For example, page 2 gives ":/help/TOOLBAR.png".
    return QStringLiteral(":/help/") + QString::fromLatin1(kPages[static_cast<std::size_t>(page)].Picture) +
           QStringLiteral(".png");
}

// The result is relative to the screen's top-left, which FormCreate adds. For a 1920 by 1080
// screen and the 295 by 139 window, it gives (1605, 916). For a 640 by 480 screen, it gives (345,
// 341).
QPoint THelpWin::FirstPlace(QSize screen, QSize window)
{
    if (screen.width() < 700)
        return {screen.width() - window.width(), screen.height() - window.height()};
    return {screen.width() - window.width() - 20, screen.height() - window.height() - 25};
}

// It never takes the keyboard: a click on it leaves the frame active (a deactivated frame
// would take its child's menus off the menu bar).
THelpWin::THelpWin(TMainWin* frame)
    : QFrame(frame, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      frame_(frame)
{
    setObjectName(QStringLiteral("HelpWin"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // Its texts are labels like any other: the drawing canvas's font (no smoothing, no
    // kerning, pixel-exact sizes) spaces the letters of running text unevenly.
    setFont(FrameFont());
    setToolTip(QStringLiteral("Drag this window to the best location."));
    resize(kWidth, kHeight);

    HelpLabel = new THintLabel(this);
    HelpLabel->setGeometry(8, 8, 285, 95);
    HelpLabel->setWordWrap(true);
    HelpLabel->setTextFormat(Qt::PlainText);
    HelpLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image = new QLabel(this);
    // Presses on the text and the picture drag the window like the rest of it.
    HelpLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto button = [this](const char* caption, int left) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setGeometry(left, 110, 89, 26);
        // The filter lets eventFilter catch key presses aimed at each button.
        b->installEventFilter(this);
        return b;
    };
    PrevBut = button("Previous", 8);
    NextBtn = button("Next", 104);
    CloseBtn = button("Close", 200);
    // The window starts on page 0, where there is nothing before it.
    PrevBut->setEnabled(false);
    connect(PrevBut, &QPushButton::clicked, this, [this] { PrevButClick(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    NextBtn->setFocus();

    if (frame_)
        frame_->HelpWin = this;
    // The frame is registered first, so that FormCreate and later actions can reach the frame's
    // menu items.
    FormCreate();
}

void THelpWin::FormCreate()
{
    // Every FormCreate starts again from the first page.
    Page = 0;
    AltHint();
    const QRect screen = PrimaryScreen();
    move(screen.topLeft() + FirstPlace(screen.size(), size()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(pal);
    // Without auto-fill, the pale yellow set in the palette would not be painted behind the
    // children.
    setAutoFillBackground(true);
    // The window is shown at start only when the frame's "show at start" item is checked;
    // otherwise it stays hidden.
    if (frame_ && frame_->mnShowHintStart && frame_->mnShowHintStart->isChecked()) {
        show();
        // The mark says whether the window is shown; a shown window with a clear mark
        // would take two choices of the item to hide.
        if (frame_->mnShowHelp)
            frame_->mnShowHelp->setChecked(true);
    }
    GiveFocusToFrame();
}

void THelpWin::FormResize()
{
    const QRect screen = PrimaryScreen();
    // QRect::right() is left + width - 1, hence the + 1. On a 1920-wide screen, right() is 1919
    // and x becomes 1920 - 295 = 1625.
    move(screen.right() + 1 - width(), screen.bottom() + 1 - height());
}

void THelpWin::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The resize Qt sends when the window is first shown (no old size, or the same size)
    // would override the first placement.
    if (event->oldSize().isValid() && event->oldSize() != event->size())
        FormResize();
}

void THelpWin::AltHint()
{
    // The picture is reset and hidden first, so page 12 and any page without a picture show none
    // left over from the page before.
    Image->setGeometry(246, 4, 43, 43);
    Image->clear();
    Image->hide();
    const QString picture = PagePicture(Page);
    if (!picture.isEmpty()) {
        const QPixmap pm(picture);
        const THelpPage& p = kPages[static_cast<std::size_t>(Page)];
        Image->setPixmap(pm);
        Image->setGeometry(p.Left, p.Top, pm.width(), pm.height());
        Image->show();
        Image->raise();
    }
    // isVisibleTo is used rather than isVisible, so the picture is kept clear even while the
    // window itself is hidden. The rectangle is moved into the label's coordinates. For FILENEW,
    // the picture at (235, 5) becomes (227, -3) for the label at (8, 8).
    HelpLabel->KeepClearOf(Image->isVisibleTo(this) ? Image->geometry().translated(-HelpLabel->pos()) : QRect());
    HelpLabel->setText(PageText(Page));
}

void THelpWin::NextBtnClick()
{
    // Raising keeps the window over other tool windows after a click.
    raise();
    PrevBut->setEnabled(true);
    // Stepping from 11 reaches 12, where Next is disabled, so the user can go no further than the
    // closing page.
    if (Page < kLastPage + 1)
        ++Page;
    if (Page > kLastPage - 1)
        NextBtn->setEnabled(false);
    AltHint();
    GiveFocusToFrame();
}

void THelpWin::PrevButClick()
{
    raise();
    NextBtn->setEnabled(true);
    // Stepping from 1 reaches 0, where Previous is disabled again.
    if (Page >= 0)
        --Page;
    if (Page < 1)
        PrevBut->setEnabled(false);
    AltHint();
    GiveFocusToFrame();
}

void THelpWin::CloseBtnClick()
{
    // Clearing the mark keeps the menu item in step, so the next choice of it shows the window
    // again.
    if (frame_ && frame_->mnShowHelp)
        frame_->mnShowHelp->setChecked(false);
    hide();
    GiveFocusToFrame();
}

void THelpWin::FormKeyDown() { GiveFocusToFrame(); }

void THelpWin::GiveFocusToFrame()
{
    // A hidden frame is not activated, which avoids bringing it up from the hint window.
    if (frame_ && frame_->isVisible())
        frame_->activateWindow();
}

void THelpWin::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the window itself also go back to the frame.
    FormKeyDown();
    event->accept();
}

bool THelpWin::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees keys before its buttons; the keyboard goes back to the frame.
    if (event->type() == QEvent::KeyPress && watched->parent() == this) {
        FormKeyDown();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void THelpWin::mousePressEvent(QMouseEvent* event)
{
    // When the system move cannot start, the press gets the default handling instead.
    if (event->button() == Qt::LeftButton && StartMove()) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

bool THelpWin::StartMove()
{
    QWindow* w = windowHandle();
    // No window handle exists before the window is first shown, and then no move is started.
    return w && w->startSystemMove();
}

// ---- The hint's text

void THintLabel::KeepClearOf(const QRect& picture)
{
    keepClear_ = picture;
    // The repaint uses the new rectangle at once.
    update();
}

void THintLabel::paintEvent(QPaintEvent*)
{
    // A word-wrapped label lays every line across its whole width; here a line that passes
    // beside the picture ends a few pixels before it.
    constexpr int kGap = 4;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF fm(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // y runs across all paragraphs, so each paragraph starts below the last line of the one
    // before.
    qreal y = 0;
    for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font(), this);
        layout.setTextOption(option);
        // A wrapped line keeps the indent of its paragraph's first.
        qsizetype blanks = 0;
        while (blanks < paragraph.size() && paragraph[blanks] == QLatin1Char(' '))
            ++blanks;
        const qreal indent = fm.horizontalAdvance(paragraph.left(blanks));
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            const qreal left = line.lineNumber() == 0 ? 0 : indent;
            qreal right = width();
            const QRectF band(0, y, width(), fm.height());
            // Only lines whose band overlaps the picture are shortened. A picture starting within
            // kGap of the left edge is ignored, since it would leave no room. For FILENEW, with
            // the picture at label x 227, those lines end at 223.
            if (!keepClear_.isEmpty() && band.intersects(QRectF(keepClear_)) && keepClear_.left() > kGap)
                right = std::min<qreal>(right, keepClear_.left() - kGap);
            // The width stays at least one pixel even when the indent passes the right limit,
            // because QTextLine needs a positive width.
            line.setLineWidth(std::max<qreal>(right - left, 1));
            line.setPosition(QPointF(left, y));
            y += line.height() + fm.leading();
        }
        layout.endLayout();
        // Every line already has its own position, so the layout is drawn at the label's origin.
        layout.draw(&p, QPointF(0, 0));
    }
}
