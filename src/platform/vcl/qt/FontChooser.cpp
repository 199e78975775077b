#include "FontChooser.h"

#include "Kernel.h"
#include "MessageBox.h"
#include "SysUtils.h"

#include <QComboBox>
#include <QImage>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

/// The sizes offered in the list, in points, as the system's font dialog offers them
/// for a scalable face.
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

/// The styles in list order; the row is the TFontStyles bold and italic bits.
const char* const kStyleNames[] = {"標準", "斜体", "太字", "太字 斜体"};

/// The character sets offered and what the sample shows in each.
struct Script {
    BYTE charset;
    const char* name;
    const char* sample;
};

constexpr Script kScripts[] = {
    {ANSI_CHARSET, "欧文", "AaBbYyZz"},
    {SHIFTJIS_CHARSET, "日本語", "Aaあぁアァ亜宇"},
    {HANGEUL_CHARSET, "ハングル", "Aa가나다라"},
    {GB2312_CHARSET, "簡体中国語", "Aa中文字体"},
    {CHINESEBIG5_CHARSET, "繁体中国語", "Aa中文字體"},
};

constexpr int kTenthsPerPoint = 10;
/// The largest size the chooser takes, in tenths of a point, so that heights stay in range.
constexpr int kMaxTenths = 100000 * kTenthsPerPoint;
/// The largest pixel size the sample is drawn at; the pane shows only a part of it anyway.
constexpr int kMaxSamplePixels = 256;

const Script* ScriptOf(BYTE charset)
{
    const auto it = std::find_if(std::begin(kScripts), std::end(kScripts), [&](const Script& s) { return s.charset == charset; });
    return it == std::end(kScripts) ? nullptr : it;
}

/// Points with at most one decimal, as the size edit shows them.
QString SizeText(int tenths)
{
    return tenths % kTenthsPerPoint == 0 ? QString::number(tenths / kTenthsPerPoint)
                                         : QString::number(tenths / static_cast<double>(kTenthsPerPoint), 'f', 1);
}

/// The size in tenths of a point that a font of `height` pixels was chosen at: the
/// nearest whole or half point that gives that height back, else the nearest tenth.
int TenthsOfHeight(int height)
{
    const int exact = MulDiv(height, 72 * kTenthsPerPoint, TFont::PixelsPerInch);
    for (const int step : {kTenthsPerPoint, kTenthsPerPoint / 2}) {
        const int rounded = (exact + step / 2) / step * step;
        if (MulDiv(rounded, TFont::PixelsPerInch, 72 * kTenthsPerPoint) == height)
            return rounded;
    }
    return exact;
}

int RowOfStyle(TFontStyles style) { return ((style & fsBold) ? 2 : 0) + ((style & fsItalic) ? 1 : 0); }

TFontStyles StyleOfRow(int row)
{
    return ((row & 2) ? fsBold : 0u) | ((row & 1) ? fsItalic : 0u);
}

/// The row of the entry that equals `text`, Latin letters without regard to case, or -1.
int RowOf(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

/// Selects `row` (-1: none) without raising the list's signals. With no row the list
/// is told that none is current on purpose, so that taking the focus does not make its
/// first row current.
void SelectQuietly(QListWidget* list, int row)
{
    const QSignalBlocker blocker(list);
    if (row < 0) {
        list->setCurrentIndex(QModelIndex());
        list->clearSelection();
    } else {
        list->setCurrentRow(row);
        list->scrollToItem(list->item(row));
    }
}

} // namespace

/// The sample: its text in the chosen font, drawn by the GDI stand-in as the program
/// draws its glyphs, centred and clipped to the pane. In a vertical form the wide
/// characters lie on their side, turned a quarter counter-clockwise, as the face sets
/// them for vertical text.
class SamplePane : public QWidget {
public:
    SamplePane() { setFixedSize(220, 64); }

    void Show(const TFont& font, const QString& text)
    {
        setAccessibleName(text);
        font_ = font;
        image_ = DrawSample(text);
        update();
    }

    /// The font the sample is drawn in.
    const TFont& SampleFont() const { return font_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    /// `text` drawn in the sample's font through the GDI stand-in, on the pane's
    /// background and centred, as an image of the pane's size.
    QImage DrawSample(const QString& text)
    {
        OffscreenSurface surface(width(), height());
        QImage image(width(), height(), QImage::Format_RGB32);
        const QColor back = palette().color(QPalette::Window);
        image.fill(back);
        if (!surface.Valid())
            return image;
        TCanvas& canvas = surface.Canvas();
        canvas.Brush().SetColor(static_cast<TColor>(RGB(back.red(), back.green(), back.blue())));
        canvas.FillRect(surface.Area());
        const QColor ink = palette().color(QPalette::WindowText);
        canvas.Font().Assign(font_);
        canvas.Font().SetColor(static_cast<TColor>(RGB(ink.red(), ink.green(), ink.blue())));
        HDC dc = canvas.Handle();
        SetBkMode(dc, TRANSPARENT);
        const std::u16string wide = text.toStdU16String();
        const auto count = static_cast<int>(wide.size());
        SIZE size{0, 0};
        if (GetTextExtentPoint32W(dc, wide.data(), count, &size))
            TextOutW(dc, (width() - size.cx) / 2, (height() - size.cy) / 2, wide.data(), count);
        BITMAP bitmap{};
        if (GetObjectA(surface.Bitmap(), sizeof bitmap, &bitmap) == 0 || bitmap.bmBits == nullptr)
            return image;
        for (int y = 0; y < bitmap.bmHeight; ++y) {
            const auto* row = reinterpret_cast<const COLORREF*>(static_cast<const char*>(bitmap.bmBits) + y * bitmap.bmWidthBytes);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < bitmap.bmWidth; ++x)
                out[x] = qRgb(GetRValue(row[x]), GetGValue(row[x]), GetBValue(row[x]));
        }
        return image;
    }

    TFont font_;
    QImage image_;
};

FontChooser::FontChooser(QWidget* parent, TFontDialogOptions options, int minSize, int maxSize)
    : QDialog(parent)
    , options_(options)
    , minSize_(minSize)
    , maxSize_(maxSize)
    , catalog_(FontCatalog::Installed())
    , faceEdit_(new QLineEdit)
    , faceList_(new QListWidget)
    , styleEdit_(new QLineEdit)
    , styleList_(new QListWidget)
    , sizeEdit_(new QLineEdit)
    , sizeList_(new QListWidget)
    , scriptBox_(new QComboBox)
    , sample_(new SamplePane)
    , okButton_(new QPushButton("OK"))
    , cancelButton_(new QPushButton("キャンセル"))
{
    setWindowTitle("フォント");
    for (const std::string& name : catalog_.ListedNames())
        faceList_->addItem(QString::fromStdString(name));
    for (const char* style : kStyleNames)
        styleList_->addItem(style);
    styleEdit_->setReadOnly(true);
    for (const int size : kListedSizes) {
        const bool within = !(options_ & fdLimitSize)
            || ((minSize_ <= 0 || size >= minSize_) && (maxSize_ <= 0 || size <= maxSize_));
        if (within)
            sizeList_->addItem(QString::number(size));
    }
    faceList_->setFixedSize(180, 140);
    styleList_->setFixedSize(110, 140);
    sizeList_->setFixedSize(64, 140);
    okButton_->setDefault(true);
    // The style is chosen in its list; its edit only shows the choice.
    styleEdit_->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto label = [&](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("フォント名(&F):", faceEdit_), 0, 0);
    grid->addWidget(label("スタイル(&Y):", styleList_), 0, 1);
    grid->addWidget(label("サイズ(&S):", sizeEdit_), 0, 2);
    grid->addWidget(faceEdit_, 1, 0);
    grid->addWidget(styleEdit_, 1, 1);
    grid->addWidget(sizeEdit_, 1, 2);
    grid->addWidget(faceList_, 2, 0);
    grid->addWidget(styleList_, 2, 1);
    grid->addWidget(sizeList_, 2, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 3, 2, 1);
    auto* sampleBox = new QGroupBox("サンプル");
    (new QVBoxLayout(sampleBox))->addWidget(sample_);
    grid->addWidget(sampleBox, 3, 1, 1, 3);
    auto* scripts = new QVBoxLayout;
    scripts->addWidget(label("文字セット(&R):", scriptBox_));
    scripts->addWidget(scriptBox_);
    scripts->addStretch();
    grid->addLayout(scripts, 3, 0);

    // Each box, then its list, as the labels above them stand.
    for (auto [from, to] : {std::pair<QWidget*, QWidget*> {faceEdit_, faceList_}, {faceList_, styleList_},
                            {styleList_, sizeEdit_}, {sizeEdit_, sizeList_}, {sizeList_, scriptBox_},
                            {scriptBox_, okButton_}, {okButton_, cancelButton_}})
        setTabOrder(from, to);

    connect(faceList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            faceEdit_->setText(faceList_->item(row)->text());
        FillScripts(static_cast<BYTE>(scriptBox_->currentData().toInt()));
        UpdateSample();
    });
    connect(faceEdit_, &QLineEdit::textEdited, this, [this] {
        FollowTypedFace();
        FillScripts(static_cast<BYTE>(scriptBox_->currentData().toInt()));
        UpdateSample();
    });
    connect(styleList_, &QListWidget::currentRowChanged, this, [this](int row) {
        styleEdit_->setText(row >= 0 ? styleList_->item(row)->text() : QString());
        UpdateSample();
    });
    connect(sizeList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            sizeEdit_->setText(sizeList_->item(row)->text());
        UpdateSample();
    });
    connect(sizeEdit_, &QLineEdit::textEdited, this, [this] {
        const int tenths = SizeTenths();
        SelectQuietly(sizeList_, tenths > 0 ? RowOf(sizeList_, SizeText(tenths)) : -1);
        UpdateSample();
    });
    connect(scriptBox_, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
    connect(okButton_, &QPushButton::clicked, this, &FontChooser::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &FontChooser::reject);
}

QWidget* FontChooser::Sample() const { return sample_; }

const TFont& FontChooser::SampleFont() const { return sample_->SampleFont(); }

void FontChooser::Load(const TFont& font)
{
    const QString name = QString::fromStdString(font.Name());
    faceEdit_->setText(name);
    SelectQuietly(faceList_, RowOfFace(name));
    styleList_->setCurrentRow(RowOfStyle(font.Style()));
    const int tenths = TenthsOfHeight(font.Height() < 0 ? -font.Height() : font.Height());
    sizeEdit_->setText(SizeText(tenths));
    SelectQuietly(sizeList_, RowOf(sizeList_, SizeText(tenths)));
    FillScripts(font.Charset());
    UpdateSample();
}

void FontChooser::Store(TFont& font) const
{
    const QString typed = faceEdit_->text().trimmed();
    const int row = RowOf(faceList_, typed);
    font.SetName((row >= 0 ? faceList_->item(row)->text() : typed).toStdString());
    font.SetHeight(-MulDiv(SizeTenths(), TFont::PixelsPerInch, 72 * kTenthsPerPoint));
    font.SetStyle((font.Style() & ~static_cast<TFontStyles>(fsBold | fsItalic)) | StyleOfRow(styleList_->currentRow()));
    font.SetCharset(static_cast<BYTE>(scriptBox_->currentData().toInt()));
}

void FontChooser::accept()
{
    const std::string face = faceEdit_->text().trimmed().toStdString();
    if (face.empty()) {
        Refuse("フォント名を指定してください。", faceEdit_);
        return;
    }
    if ((options_ & fdForceFontExist) && !catalog_.Installed(face)) {
        Refuse("「" + face + "」というフォントはありません。\nフォント名の一覧から選んでください。", faceEdit_);
        return;
    }
    if (!LogFontFaceName(face)) {
        Refuse("「" + face + "」は、どの名前もこのシステムの文字コードで 31 バイトに収まらないため使えません。\n"
               "ほかのフォントを選んでください。",
               faceEdit_);
        return;
    }
    const int tenths = SizeTenths();
    if (tenths <= 0) {
        Refuse("サイズには数値を指定してください。", sizeEdit_);
        return;
    }
    if (options_ & fdLimitSize) {
        const bool small = minSize_ > 0 && tenths < minSize_ * kTenthsPerPoint;
        const bool large = maxSize_ > 0 && tenths > maxSize_ * kTenthsPerPoint;
        if (small || large) {
            const std::string min = std::to_string(minSize_);
            const std::string max = std::to_string(maxSize_);
            Refuse(minSize_ > 0 && maxSize_ > 0 ? "サイズは " + min + " から " + max + " までの値を指定してください。"
                       : minSize_ > 0            ? "サイズは " + min + " 以上の値を指定してください。"
                                                 : "サイズは " + max + " 以下の値を指定してください。",
                   sizeEdit_);
            return;
        }
    }
    QDialog::accept();
}

const CatalogFace* FontChooser::ChosenFace() const
{
    return catalog_.Find(faceEdit_->text().trimmed().toStdString());
}

int FontChooser::SizeTenths() const
{
    // Full-width digits typed through an input method count as digits.
    const QString text = sizeEdit_->text().normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression number(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return 0;
    const double points = text.toDouble();
    if (points * kTenthsPerPoint >= kMaxTenths)
        return kMaxTenths;
    return static_cast<int>(std::lround(points * kTenthsPerPoint));
}

int FontChooser::RowOfFace(const QString& name) const
{
    const int row = RowOf(faceList_, name);
    if (row >= 0)
        return row;
    const std::string face = name.toStdString();
    const CatalogFace* found = catalog_.Find(face);
    if (found == nullptr)
        return -1;
    return RowOf(faceList_, QString::fromStdString((IsVerticalFaceName(face) ? "@" : "") + found->name));
}

void FontChooser::FollowTypedFace()
{
    const QString typed = faceEdit_->text().trimmed();
    int row = RowOfFace(typed);
    for (int i = 0; row < 0 && !typed.isEmpty() && i < faceList_->count(); ++i) {
        if (faceList_->item(i)->text().startsWith(typed, Qt::CaseInsensitive))
            row = i;
    }
    SelectQuietly(faceList_, row);
}

void FontChooser::FillScripts(BYTE charset)
{
    std::vector<BYTE> offered;
    if (const CatalogFace* face = ChosenFace())
        offered = face->charsets;
    else
        for (const Script& s : kScripts)
            offered.push_back(s.charset);
    BYTE chosen = offered.front();
    if (std::find(offered.begin(), offered.end(), charset) != offered.end())
        chosen = charset;
    else if (std::find(offered.begin(), offered.end(), SHIFTJIS_CHARSET) != offered.end())
        chosen = SHIFTJIS_CHARSET;

    const QSignalBlocker blocker(scriptBox_);
    scriptBox_->clear();
    for (const BYTE c : offered)
        scriptBox_->addItem(ScriptOf(c)->name, static_cast<int>(c));
    scriptBox_->setCurrentIndex(scriptBox_->findData(static_cast<int>(chosen)));
}

void FontChooser::UpdateSample()
{
    TFont font;
    Store(font);
    font.SetStyle(StyleOfRow(std::max(0, styleList_->currentRow())));
    const int tenths = SizeTenths();
    const int pixels = MulDiv(tenths > 0 ? tenths : 9 * kTenthsPerPoint, TFont::PixelsPerInch, 72 * kTenthsPerPoint);
    font.SetHeight(-std::clamp(pixels, 1, kMaxSamplePixels));
    const Script* script = ScriptOf(static_cast<BYTE>(scriptBox_->currentData().toInt()));
    sample_->Show(font, QString::fromUtf8(script ? script->sample : kScripts[0].sample));
}

void FontChooser::Refuse(const std::string& text, QLineEdit* field)
{
    MessageBoxA(this, text.c_str(), windowTitle().toStdString().c_str(), MB_OK);
    field->setFocus();
    field->selectAll();
}
