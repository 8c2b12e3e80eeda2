/*
 * A dialog that lists the component names of a library folder, previews the chosen one in a square
 * box, and closes with mrOk (select), mrRetry (edit) or mrCancel. When the program shows it, the
 * preview is cleared to its grid and FormShow reads the names from the folder in PathEdit into
 * both Names and the list, so each list row indexes Names. Choosing a row by click or by arrow
 * keys runs CompListBoxClick, which finds the file, reads its lines and walks them to draw shapes
 * and texts. Typing in the name field upper-cases letters and moves the list to the typed name.
 * ChangeDetached stops the name field's own updates from starting a new search.
 */
#include "components/SelComp_.h"

#include "components/CompFiles.h"
#include "components/core/comp_folder.h"
#include "components/core/comp_text.h"
#include "platform/dialog_place.h"
#include "platform/file_dialogs.h"
#include "platform/msgbox.h"
#include "schematic/render/render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Side of the square preview in pixels; it sizes the bitmap and the frame, and DrawText uses it to
// skip texts that start beyond the box.
constexpr int kBox = 208;
constexpr TColor kGridColor = 0xB0E0FF;
// Far beyond the box: a larger font could not show more of a text in it.
constexpr int kMaxPreviewPoints = 200;
// A text is drawn only as far as it can reach the box.
constexpr std::size_t kMaxPreviewBytes = 256;

// The pixel size is set after MakeQFont and replaces whatever size the spec would have given, so
// the dialog's fonts are in exact pixels.
QFont UiFont(const char* name, int pixels, bool bold = false)
{
    TFontSpec spec;
    spec.Name = name;
    spec.Bold = bold;
    QFont f = MakeQFont(spec);
    f.setPixelSize(pixels);
    return f;
}

std::string Bytes(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString FromBytes(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

} // namespace

// ---------------------------------------------------------------- preview box

TPreviewBox::TPreviewBox(QWidget* parent) : QWidget(parent), Surface(NewBitmap(kBox, kBox))
{
    // paintEvent covers the whole widget with Surface, so Qt need not clear the background before
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kBox, kBox);
    // The canvas draws into Surface; the dialog draws through it and then calls update(), and
    // paintEvent copies Surface to the screen.
    Canvas_ = std::make_unique<TImageCanvas>(Surface);
}

TPreviewBox::~TPreviewBox() = default;

void TPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Surface);
}

// ---------------------------------------------------------------- list

void TCompListBox::keyPressEvent(QKeyEvent* event)
{
    // The row is compared before and after the list handles the key, so only keys that move the
    // selection to a real row report a choice; mouse choices arrive through itemClicked instead.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0 && OnKeyChoice)
        OnKeyChoice();
}

// ---------------------------------------------------------------- window

TSelCompWin::TSelCompWin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelCompWin"));
    setWindowTitle(QStringLiteral("Select Component"));
    setWindowFlag(Qt::Tool, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(425, 374);
    CentreOnScreen(this);
    setFont(UiFont("MS Sans Serif", 11));
    const QFont bold = UiFont("MS Sans Serif", 13, true);
    const QFont times = UiFont("Times New Roman", 13);

    PartLabel = new QLabel(QStringLiteral("Component Name:"), this);
    PartLabel->setFont(bold);
    PartLabel->move(8, 4);
    PartLabel->adjustSize();

    CompNmeEdit = new QLineEdit(QStringLiteral("*"), this);
    CompNmeEdit->setObjectName(QStringLiteral("CompNmeEdit"));
    CompNmeEdit->setGeometry(8, 28, 193, 23);
    CompNmeEdit->setFont(times);
    // The filter lets eventFilter see key presses before the line edit inserts the character.
    CompNmeEdit->installEventFilter(this);

    CompListBox = new TCompListBox(this);
    CompListBox->setObjectName(QStringLiteral("CompListBox"));
    CompListBox->setGeometry(8, 60, 193, 308);
    CompListBox->setFont(UiFont("Courier New", 13));
    CompListBox->setUniformItemSizes(true);

    PathLabel = new QLabel(QStringLiteral("Component Library Path"), this);
    PathLabel->setFont(bold);
    PathLabel->move(216, 4);
    PathLabel->adjustSize();

    AltPathSpBut = new QToolButton(this);
    AltPathSpBut->setText(QStringLiteral("..."));
    AltPathSpBut->setAutoRaise(true);
    AltPathSpBut->setGeometry(216, 28, 20, 23);

    PathEdit = new QLineEdit(this);
    PathEdit->setReadOnly(true);
    PathEdit->setGeometry(235, 28, 182, 23);
    PathEdit->setFont(times);
    // The path is read-only and takes no focus; it changes only through AltPathSpButClick, which
    // then re-reads the list.
    PathEdit->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    PathEdit->setFocusPolicy(Qt::NoFocus);

    PaintBox = new TPreviewBox(this);
    PaintBox->move(212, 60);

    auto button = [&](const char* text, int y) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setGeometry(216, y, 201, 30);
        b->setFont(bold);
        // Without auto-default a focused button would take Enter; this way Enter goes to the
        // default Okay button.
        b->setAutoDefault(false);
        return b;
    };
    EditCompBBut = button("     Edit Component      ", 272);
    CancelBBut = button("  Cancel the Selection ", 309);
    OkayBBut = button("Select this Component", 340);
    OkayBBut->setDefault(true);
    OkayBBut->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // Both stay disabled until CompListBoxClick receives a valid row; it enables them before
    // looking the file up.
    EditCompBBut->setEnabled(false);
    OkayBBut->setEnabled(false);

    connect(EditCompBBut, &QPushButton::clicked, this, [this] { done(mrRetry); });
    connect(CancelBBut, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(OkayBBut, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(AltPathSpBut, &QToolButton::clicked, this, [this] { AltPathSpButClick(); });
    connect(CompListBox, &QListWidget::itemClicked, this, [this] { CompListBoxClick(); });
    CompListBox->OnKeyChoice = [this] { CompListBoxClick(); };
    // ChangeDetached is true while CompListBoxClick writes the chosen name into the field, so that
    // write does not run the search again.
    connect(CompNmeEdit, &QLineEdit::textChanged, this, [this] {
        if (!ChangeDetached)
            CompNmeEditChange();
    });
    // ChooseFolder is a replaceable function member; AltPathSpButClick calls it only when it is
    // set.
    ChooseFolder = [this] { return AskFolder(this, QStringLiteral("Select A Folder:")); };
    CompNmeEdit->setFocus();
    // Painted once here so the box shows its frame and grid even before the dialog is shown.
    PaintBoxPaint();
}

TSelCompWin::~TSelCompWin() = default;

// Escape and the close box end the dialog with mrCancel, the same result as the Cancel button.
void TSelCompWin::reject() { done(mrCancel); }

void TSelCompWin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Non-spontaneous shows come from the program rather than from the window system, so each
    // program-driven show clears the preview and re-reads the list, while a window-system show of
    // the dialog changes nothing.
    if (!event->spontaneous()) {
        PaintBoxPaint();
        FormShow();
    }
}

bool TSelCompWin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CompNmeEdit && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Only keys with exactly one character of text are offered; returning true swallows the
        // key when CompNmeEditKeyPress has already inserted it.
        if (k->text().size() == 1 && CompNmeEditKeyPress(k->text().at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- listing

void TSelCompWin::FormShow()
{
    CompListBox->clear();
    // Names is replaced as a whole and the rows are added in its order, keeping row i equal to
    // Names[i]; CompListBoxClick and CompNmeEditChange depend on that.
    Names = ListCompNames(Bytes(PathEdit->text()));
    for (const std::string& n : Names)
        CompListBox->addItem(FromBytes(n));
}

// ---------------------------------------------------------------- preview

void TSelCompWin::PaintBoxPaint()
{
    TCanvas& c = PaintBox->Canvas();
    c.SetPenWidth(1);
    c.SetPenMode(TPenMode::Copy);
    c.SetPenStyle(TPenStyle::Solid);
    c.SetPenColor(clBlack);
    c.SetBrushColor(clWhite);
    // The black pen and white brush clear the box and draw its frame in one call; later drawing
    // uses a clear brush so texts leave the grid visible.
    c.Rectangle(0, 0, kBox, kBox);
    c.SetBrushStyle(TBrushStyle::Clear);
    c.SetPenColor(kGridColor);
    // Twenty-five lines each way, 8 pixels apart, centred on 103, the origin DrawShape uses: k =
    // -12 gives 7, k = 0 gives 103, k = 12 gives 199; they run from 2 to 206, inside the frame.
    for (int k = -12; k <= 12; ++k) {
        const int p = 8 * k + 103;
        c.MoveTo(p, 2);
        c.LineTo(p, 206);
        c.MoveTo(2, p);
        c.LineTo(206, p);
    }
    // The pen is left navy for the shapes drawn next.
    c.SetPenColor(clNavy);
    PaintBox->update();
}

void TSelCompWin::DrawShape(TCanvas& canvas, int32_t Kind, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                            int32_t Style)
{
    // Shapes are drawn at scale 2 about the box centre (103, 103), with the canvas's current pen,
    // navy from PaintBoxPaint.
    const TShapeRec s{Kind, X1, Y1, X2, Y2, Style, 0};
    TShapeParams p;
    p.Scale = 2;
    p.FillColor = clNavy;
    p.ArcRadius = PrimaryScreenWidth();
    p.OriginX = 103;
    p.OriginY = 103;
    p.ArcRule = TArcRule::Picker;
    p.HeadsFirst = true;
    p.DrawSine = false;
    ::DrawShape(canvas, &s, 0, 0, p);
}

void TSelCompWin::DrawText(TCanvas& canvas, std::string_view text, int32_t Font, int32_t X, int32_t Y)
{
    // Font sizes map to small preview points: Font 48 gives s = 3 and 13 points; any Font below 32
    // gives s = 1 and 7 points; the cap keeps huge values from making a huge font.
    const int64_t s = std::max<int64_t>(Font / 16, 1);
    const int points = static_cast<int>(std::min<int64_t>(3 * s + 4, kMaxPreviewPoints));
    canvas.Font().Name = TextFontName(Font);
    canvas.Font().Size = points;
    // Component units map to box pixels at one fifth from an offset of 500: X = -500 gives 4, X =
    // 0 gives 104, X = 500 gives 204. The 64-bit sum keeps extreme 32-bit coordinates from
    // overflowing.
    const int64_t x = (int64_t{X} + 500) * 2 / 10 + 4;
    const int64_t y = (int64_t{Y} + 500) * 2 / 10 + 3;
    // Glyphs are narrower than twice the font's pixel size: farther off, nothing shows.
    const int64_t reach = 2 * int64_t{FontPixelSize(points)};
    if (x >= kBox || y >= kBox || y + reach < 0 || x + reach * static_cast<int64_t>(kMaxPreviewBytes) < 0)
        return;
    // Only the first 256 bytes are drawn, the same bound the reach test assumed.
    canvas.TextOut(static_cast<int32_t>(x), static_cast<int32_t>(y), text.substr(0, kMaxPreviewBytes));
}

void TSelCompWin::CompListBoxClick()
{
    const int row = CompListBox->currentRow();
    // A row of -1 (no selection) or one beyond Names is ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= Names.size())
        return;
    EditCompBBut->setEnabled(true);
    OkayBBut->setEnabled(true);
    // The previous preview is cleared before anything of the new component is drawn.
    PaintBoxPaint();
    TCanvas& c = PaintBox->Canvas();
    const std::string& name = Names[static_cast<std::size_t>(row)];
    bool found = false;
    // FileName and ChosenName are set before the found test, so they hold the new choice even when
    // the file is missing.
    FileName = FromBytes(CompFileIn(Bytes(PathEdit->text()), name + ".cmp", &found));
    ChosenName = FromBytes(name);
    if (!found) {
        c.SetBrushStyle(TBrushStyle::Clear);
        c.TextOut(10, 10, "COMPONENT NOT FOUND");
        PaintBox->update();
        return;
    }
    // The guard keeps setText from running CompNmeEditChange, which would find the same name and
    // call this method again.
    ChangeDetached = true;
    CompNmeEdit->setText(ChosenName);
    ChangeDetached = false;

    QString error;
    // On a failed read ReadCompLines has already cleared CompLines, and the preview keeps only its
    // grid.
    if (!ReadCompLines(FileName, CompLines, error)) {
        MessageDlg(QStringLiteral("Cannot open file \"") + FileName + QStringLiteral("\".\r") + error,
                   TMsgDlgType::mtError, mbOK, this);
        return;
    }
    bool textsBegun = false;
    // Texts need a plain, black, clear-brush font; this is set once, just before the first text,
    // so shapes drawn earlier are not affected.
    auto plainFont = [&] {
        textsBegun = true;
        c.Font().Bold = c.Font().Italic = c.Font().Underline = false;
        c.SetBrushStyle(TBrushStyle::Clear);
        c.Font().Color = clBlack;
    };
    TCompWalkOpts o;
    o.Strict = true;
    o.FontRange = false;
    const TCompStop stop = WalkComp(
        CompLines, o, [&](const TShapeRec& s) { DrawShape(c, s.Kind, s.X1, s.Y1, s.X2, s.Y2, s.Style); },
        [&](std::string_view text, int32_t font, int32_t x, int32_t y) {
            if (!textsBegun)
                plainFont();
            DrawText(c, text, font, x, y);
        });
    // When the walk ends normally with no texts, the font is still reset, so the canvas ends in
    // the same state either way.
    if (stop == TCompStop::Ok && !textsBegun)
        plainFont();
    PaintBox->update();
}

// ---------------------------------------------------------------- typing a name

bool TSelCompWin::CompNmeEditKeyPress(QChar ch)
{
    // Lowercase letters are caught and inserted upper-cased (typing r inserts R); every other key
    // reaches the edit unchanged.
    if (ch < QLatin1Char('a') || ch > QLatin1Char('z'))
        return false;
    CompNmeEdit->insert(QString(ch.toUpper()));
    return true;
}

void TSelCompWin::CompNmeEditChange()
{
    const QString text = CompNmeEdit->text();
    // The starting text is "*"; once something else is typed the star is dropped. Typing R gives
    // "*R", setText makes it "R", and that change fires textChanged again, which runs the search
    // on "R". A lone "*" stays.
    if (text.size() > 1 && text.contains(QLatin1Char('*'))) {
        QString t = text;
        t.remove(t.indexOf(QLatin1Char('*')), 1);
        CompNmeEdit->setText(t);  // runs the search on the new text
        CompNmeEdit->setCursorPosition(static_cast<int>(t.size()));
        return;
    }
    const std::string want = Bytes(text);
    // Names is scanned in order and the scan stops at the first name greater than the text, which
    // relies on Names being in ascending byte order. An exact match selects and previews that row.
    for (std::size_t i = 0; i < Names.size(); ++i) {
        const int cmp = Names[i].compare(want);
        if (cmp == 0) {
            CompListBox->setCurrentRow(static_cast<int>(i));
            CompListBoxClick();
            return;
        }
        // The typed text falls before Names[i]; the row before it is scrolled to the top. With
        // names ABC, RES, RES2 and text "R", RES is the first greater, so ABC goes to the top.
        // When i is 0, or no name is greater, the list does not move.
        if (cmp > 0) {
            if (i > 0)
                CompListBox->scrollToItem(CompListBox->item(static_cast<int>(i - 1)), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// ---------------------------------------------------------------- folder choice

void TSelCompWin::AltPathSpButClick()
{
    const QString path = ChooseFolder ? ChooseFolder() : QString();
    // A cancelled choice (empty), a path starting with '.', or one that is not a folder leaves
    // everything as it was.
    if (path.isEmpty() || path.startsWith(QLatin1Char('.')) || !QFileInfo(path).isDir())
        return;
    // Clearing the name runs the search once with empty text over the old names; then the preview
    // is cleared, the cleaned path is stored and the list is re-read from it.
    CompNmeEdit->clear();
    PaintBoxPaint();
    PathEdit->setText(QDir::cleanPath(path));
    FormShow();
}
