#include "access/readingfont.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace olmaro {

QStringList offeredReadingFonts() {
    QStringList families;
    for (const ReadingFace& face : kReadingFaces) families.append(QString::fromUtf8(face.family));
    return families;
}

ReadingFont readingFont(const QString& setting, int pointSize) {
    const ReadingFace* chosen = &kReadingFaces.front();
    for (const ReadingFace& face : kReadingFaces)
        if (QString::fromUtf8(face.family).compare(setting.trimmed(), Qt::CaseInsensitive) == 0)
            chosen = &face;
    ReadingFont reading;
    reading.font = QFont(QString::fromUtf8(chosen->family), pointSize);
    reading.lineSpacingPercent = chosen->lineSpacingPercent;
    return reading;
}

SpacedTextLayout::SpacedTextLayout(QTextDocument* document, int percent)
    : QPlainTextDocumentLayout(document), factor_(percent / 100.0) {}

QRectF SpacedTextLayout::blockBoundingRect(const QTextBlock& block) const {
    // The base lays the block out when it must, one line height apart; its lines are then moved
    // apart here. A block already spaced has its first line below the block's top.
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0 || factor_ <= 1.0) return rect;
    const double height = layout->lineAt(0).height();
    const double extra = height * (factor_ - 1.0);
    if (qAbs(layout->lineAt(0).y() - extra / 2) > 0.01) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            line.setPosition(QPointF(line.x(), extra / 2 + i * height * factor_));
        }
        rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    }
    rect.setHeight(rect.height() + extra / 2);
    return rect;
}

void applyReadingFont(QPlainTextEdit* text, const ReadingFont& reading) {
    // Given again at another zoom, the spaced document stays: the text keeps its cursor and
    // where it was scrolled.
    const auto* spaced = qobject_cast<const SpacedTextLayout*>(text->document()->documentLayout());
    if (reading.lineSpacingPercent != 100 &&
        (!spaced || !qFuzzyCompare(spaced->factor(), reading.lineSpacingPercent / 100.0))) {
        // The box lays its text out through the document it was given: a new document with the
        // spaced layout, holding what the old one held.
        auto* document = new QTextDocument(text);
        document->setDocumentLayout(new SpacedTextLayout(document, reading.lineSpacingPercent));
        document->setPlainText(text->toPlainText());
        document->setDefaultFont(reading.font);
        // The box deletes its own first document when given another; one it was lent stays.
        const QPointer<QTextDocument> old = text->document();
        text->setDocument(document);
        if (old && old->parent() == text) delete old;
    }
    text->setFont(reading.font);
}

}  // namespace olmaro
