/*
 * Keeps printed text as positioned runs and paints them on request. Printing adds runs at the
 * print position, each with its own colour and font, and moves that position using measures taken
 * for the font. Changes to the runs call the changed callback, through which a view can repaint.
 * Painting reads only the stored runs and the background, so later changes of font or text colour
 * leave earlier text alone.
 */
#include "canvas/textcanvas.h"

#include <cmath>
#include <optional>

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include "canvas/palette.h"

namespace olmaro {

namespace {
constexpr int kZoneColumns = 14;
}

DeviceMeasures::DeviceMeasures(QPaintDevice* device) : device_(device) {}

// What is known of one font on one device. Height and ascent are read at once, the rest when first
// asked for.
struct DeviceMeasures::Metrics {
    Metrics(const QFont& font, QPaintDevice* device)
        : font(font),
          metrics(font, device),
          lineHeight(metrics.height()),
          ascent(metrics.ascent()) {}
    QFont font;
    QFontMetricsF metrics;
    double lineHeight;
    double ascent;
    std::optional<double> averageCharWidth;  // only print zones need it
    QHash<QString, double> shortWidths;
};

DeviceMeasures::~DeviceMeasures() = default;

// Remembers the last two fonts. On a miss the two swap places; if the other one does not match
// either, it is replaced, so the font just used is kept. Alternating between two fonts therefore
// builds nothing new. The reference lasts only while its font is one of the two.
DeviceMeasures::Metrics& DeviceMeasures::metrics(const QFont& font) const {
    if (latest_ && font == latest_->font) return *latest_;
    std::swap(latest_, before_);
    if (!latest_ || !(font == latest_->font)) latest_ = std::make_unique<Metrics>(font, device_);
    return *latest_;
}

double DeviceMeasures::averageCharWidth(const QFont& font) const {
    Metrics& m = metrics(font);
    if (!m.averageCharWidth) m.averageCharWidth = m.metrics.averageCharWidth();
    return *m.averageCharWidth;
}
double DeviceMeasures::lineHeight(const QFont& font) const {
    return metrics(font).lineHeight;
}
double DeviceMeasures::ascent(const QFont& font) const {
    return metrics(font).ascent;
}
// Widths of texts up to 16 characters are remembered per font; longer ones are measured each time.
// At 256 entries the whole table is emptied, which bounds memory without tracking use.
double DeviceMeasures::textWidth(const QFont& font, const QString& text) const {
    constexpr qsizetype kShort = 16;
    constexpr qsizetype kKept = 256;
    Metrics& m = metrics(font);
    if (text.size() > kShort) return m.metrics.horizontalAdvance(text);
    const auto known = m.shortWidths.constFind(text);
    if (known != m.shortWidths.cend()) return *known;
    const double width = m.metrics.horizontalAdvance(text);
    if (m.shortWidths.size() >= kKept) m.shortWidths.clear();
    m.shortWidths.insert(text, width);
    return width;
}

QFont TextCanvas::defaultFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

TextCanvas::TextCanvas(const FontMeasures& measures, const QFont& font)
    : measures_(measures),
      font_(font),
      background_(paletteColor(Palette::LightBlue)),
      textColor_(paletteColor(Palette::White)) {}

void TextCanvas::clear() {
    runs_.clear();
    position_ = QPointF();
    notify();
}

void TextCanvas::setBackground(int paletteIndex) {
    setBackgroundColor(paletteColor(paletteIndex));
}

void TextCanvas::setBackgroundColor(const QColor& colour) {
    // A new background erases what was printed; the print position is left where it was.
    background_ = colour;
    runs_.clear();
    notify();
}

void TextCanvas::setTextColor(int paletteIndex) {
    // The replacement palette, when set, is asked at this moment; text already printed keeps its
    // colour.
    textColor_ = textPalette_ ? textPalette_(paletteIndex) : paletteColor(paletteIndex);
}

// Maps the colours of printed runs and the current text colour, but not the background.
void TextCanvas::recolour(const std::function<QColor(const QColor&)>& recolour) {
    for (CanvasRun& run : runs_) run.colour = recolour(run.colour);
    textColor_ = recolour(textColor_);
    notify();
}

void TextCanvas::setFontName(const QString& family) {
    font_.setFamily(family);
}

void TextCanvas::printLine(const PrintLine& items) {
    for (const PrintItem& item : items) {
        const QString value = renderedValue(item);
        if (!value.isEmpty()) {
            // The position is the top of the line, while drawText needs the baseline, hence the
            // ascent added here.
            runs_.append(
                {position_, position_.y() + measures_.ascent(font_), value, textColor_, font_});
            // The end of a line brings the position back to the left: nothing to measure.
            if (item.separator != Separator::EndOfLine)
                position_.rx() += measures_.textWidth(font_, value);
        }
        switch (item.separator) {
            case Separator::Semicolon:
                break;
            case Separator::Comma: {
                // With an average width of 8 a zone is 112 wide: from 100 the position moves to
                // 112, and from exactly 112 to 224. The 1e-9 makes a position that rounding left
                // just short of 112 count as being on it.
                const double zone = kZoneColumns * measures_.averageCharWidth(font_);
                // The next zone strictly to the right of the print position.
                const double next = (std::floor(position_.x() / zone + 1e-9) + 1) * zone;
                position_.setX(next);
                break;
            }
            case Separator::EndOfLine:
                position_ = QPointF(0, position_.y() + measures_.lineHeight(font_));
                break;
        }
    }
    // With no items there is no separator to end the line, so an empty line moves down here.
    if (items.isEmpty()) position_ = QPointF(0, position_.y() + measures_.lineHeight(font_));
    notify();
}

void TextCanvas::printText(const QString& text) {
    printLine({textItem(text)});
}

void TextCanvas::printEmptyLine() {
    printLine({});
}

void TextCanvas::paint(QPainter& painter, const QRectF& area) const {
    painter.fillRect(area, background_);
    painter.save();
    painter.setClipRect(area);
    for (const CanvasRun& run : runs_) {
        painter.setFont(run.font);
        painter.setPen(run.colour);
        // Runs are stored relative to the canvas corner and shifted by the area's corner only when
        // drawn.
        painter.drawText(QPointF(area.left() + run.topLeft.x(), area.top() + run.baseline),
                         run.text);
    }
    painter.restore();
}

void TextCanvas::notify() {
    if (changed_) changed_();
}

}  // namespace olmaro
