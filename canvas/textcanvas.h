#pragma once

#include <functional>
#include <memory>

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

#include "canvas/printitem.h"

class QFontMetricsF;
class QPainter;
class QPaintDevice;
class QRectF;

namespace olmaro {

// Font measures that the print-line layout needs; one implementation per drawing device.
class FontMeasures {
public:
    virtual ~FontMeasures() = default;
    // Average character width: one column of a print zone.
    virtual double averageCharWidth(const QFont& font) const = 0;
    // Distance from one print line to the next.
    virtual double lineHeight(const QFont& font) const = 0;
    // Distance from the top of a line to its baseline.
    virtual double ascent(const QFont& font) const = 0;
    // Advance of a run of text.
    virtual double textWidth(const QFont& font, const QString& text) const = 0;
};

// Measures with the real font metrics of a paint device (a widget, a printer). The metrics of the
// last two fonts asked about are kept, with the widths of their short texts (the follow-up's
// letters come back many times on one line): the screens alternate between two fonts.
class DeviceMeasures : public FontMeasures {
public:
    explicit DeviceMeasures(QPaintDevice* device);
    ~DeviceMeasures() override;
    double averageCharWidth(const QFont& font) const override;
    double lineHeight(const QFont& font) const override;
    double ascent(const QFont& font) const override;
    double textWidth(const QFont& font, const QString& text) const override;

private:
    struct Metrics;
    Metrics& metrics(const QFont& font) const;

    QPaintDevice* device_;
    mutable std::unique_ptr<Metrics> latest_, before_;
};

// One run of text laid out on the canvas, in device units.
struct CanvasRun {
    QPointF topLeft;
    double baseline = 0;  // y of the baseline
    QString text;
    QColor colour;
    QFont font;
};

// The teleprinter-like print surface: print position, colours, font and a display list.
class TextCanvas {
public:
    // The default font: Times New Roman, 12 point, bold.
    static QFont defaultFont();

    explicit TextCanvas(const FontMeasures& measures, const QFont& font = defaultFont());

    // Paints the whole canvas in the background colour, forgets the content, moves to top-left.
    void clear();
    // Repaints the whole canvas in the new colour; what was printed is erased.
    void setBackground(int paletteIndex);
    void setBackgroundColor(const QColor& colour);
    void setTextColor(int paletteIndex);
    // The colour that a text colour's palette index draws in; the classic palette unless set (high
    // contrast lightens the colours that read poorly on the canvas). Backgrounds keep theirs.
    void setTextPalette(std::function<QColor(int)> lookup) { textPalette_ = std::move(lookup); }
    // Gives what is printed, and the text colour, the colour recolour maps each colour to (high
    // contrast switched on or off while a screen shows).
    void recolour(const std::function<QColor(const QColor&)>& recolour);
    // Only the face name changes; size and weight stay.
    void setFontName(const QString& family);
    // Prints the items in order from the print position; an empty line moves one line down.
    void printLine(const PrintLine& items);
    // Shorthands for a line of one text item ended by end of line, and for an empty line.
    void printText(const QString& text);
    void printEmptyLine();

    QColor background() const { return background_; }
    QColor textColor() const { return textColor_; }
    QFont font() const { return font_; }
    QPointF printPosition() const { return position_; }
    const QList<CanvasRun>& runs() const { return runs_; }
    const FontMeasures& measures() const { return measures_; }

    // Draws background and content inside area.
    void paint(QPainter& painter, const QRectF& area) const;

    // Called after every change, so a view can schedule a repaint.
    void setChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    void notify();

    const FontMeasures& measures_;
    QFont font_;
    QColor background_;
    QColor textColor_;
    QPointF position_;
    QList<CanvasRun> runs_;
    std::function<void()> changed_;
    std::function<QColor(int)> textPalette_;
};

}  // namespace olmaro
