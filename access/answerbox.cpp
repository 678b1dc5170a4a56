/*
 * Asks a question in a dialog while the text behind it stays readable. ask() builds a ReadingGate,
 * which filters the application's events for as long as it lives, shows the box and runs a local
 * event loop until the dialog finishes; answer() then reads the field. The field holds the one
 * answer: clicks and arrow keys on the choices go through pick(), which writes the row's number
 * there. layOut() fixes the sizes from the wrapped text, so it has to run before placeAt() or
 * placeClearOf(), which read them.
 */
#include "access/answerbox.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

#include "access/placement.h"
#include "access/zoom.h"
#include "canvas/printitem.h"
#include "canvas/ui/icons.h"

namespace olmaro {

namespace {

// outer counts as inside itself, and a null or non-widget target counts as outside. isAncestorOf()
// stops at window borders, so a dialog is not inside the window that is its parent.
bool isInside(const QWidget* outer, const QObject* target) {
    if (!outer || !target || !target->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(target);
    return widget == outer || outer->isAncestorOf(widget);
}

// Types missing here, MouseMove among them, pass the gate unchecked. Shortcut is missing too
// because eventFilter() deals with it first.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

ReadingGate::ReadingGate(QWidget* window, QAbstractScrollArea* reading, QWidget* box,
                         QList<QAction*> allowed)
    : window_(window), reading_(reading), box_(box), allowed_(std::move(allowed)) {
    // The pupil reads, and does not type into the text, while answering.
    // A text that is read-only already (a pupil's) keeps its own way of being read.
    if (auto* text = qobject_cast<QPlainTextEdit*>(reading)) {
        // The destructor needs this to know whether to make the text editable again.
        wasReadOnly_ = text->isReadOnly();
        if (!wasReadOnly_) text->setReadOnly(true);
    }
    // Installed on the application, the filter sees an event before its target does, so the
    // window's children need no filters of their own.
    qApp->installEventFilter(this);
}

// reading_ is a QPointer: if the text was destroyed during the question the cast gives null and
// nothing is restored.
ReadingGate::~ReadingGate() {
    qApp->removeEventFilter(this);
    auto* text = qobject_cast<QPlainTextEdit*>(reading_.data());
    if (text && !wasReadOnly_) text->setReadOnly(false);
}

// Needs a live reading_; eventFilter() calls it after isInside() has ruled out null. The result
// tells whether the key was a scrolling one.
bool ReadingGate::scrollWithKey(QKeyEvent* event) {
    QScrollBar* bar = reading_->verticalScrollBar();
    switch (event->key()) {
        case Qt::Key_Up:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return true;
        case Qt::Key_Down:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return true;
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            return true;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return true;
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            return true;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            return true;
        default:
            return false;
    }
}

// Returning true swallows the event. The order counts: the box and the reading area are let
// through before the last test, which stops whatever else lies in the window.
bool ReadingGate::eventFilter(QObject* target, QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        // Menu keys (F1, F12...) wait until the answer is given; read-aloud does not.
        if (auto* action = qobject_cast<QAction*>(target)) return !allowed_.contains(action);
        // A shortcut can also go to a widget, as a button's mnemonic does: it is stopped in the
        // window and passes elsewhere.
        return isInside(window_, target);
    }
    if (!isUserInput(event->type())) return false;
    if (isInside(box_, target)) return false;
    if (isInside(reading_, target)) {
        if (event->type() == QEvent::KeyPress) {
            // The keys that move through the text scroll it; the others (Tab, letters) do nothing.
            auto* key = static_cast<QKeyEvent*>(event);
            // These two leave the text unchanged, so the reading area handles them itself.
            if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll))
                return false;
            scrollWithKey(key);
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride) return false;
        return false;
    }
    // Targets outside the window, and objects that are not widgets, still get their events.
    return isInside(window_, target);
}

namespace {

// Room for a frame the window manager puts round the box: borders and a title bar.
constexpr QSize kFrame(8, 32);
// Besides its title, a title bar holds an icon and three buttons.
constexpr int kTitleBarExtras = 110;
// A comfortable line of the question, in average characters of its font.
constexpr int kLineChars = 36;
// Before zoom: widthFor() passes it through zoomed(), while the other constants here are used as
// they stand.
constexpr int kNarrowest = 320;
// Blanks round a choice's text inside its row.
constexpr int kChoicePadX = 4;
// layOut() counts the pad above and below the text when it sets a row's height, and paint() starts
// the text that far down, so both must use the same value.
constexpr int kChoicePadY = 3;

// Lays text out in lines no wider than width, a word longer than a line cut where it must;
// returns the height of its lines.
qreal layOutLines(QTextLayout& layout, qreal width) {
    // AnswerBox::layOut() measures with this function and WrappedChoice paints with it, so the
    // same font and width break the lines at the same places.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what fills the line with text, so it comes before the height is
        // read.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// A choice's row, its text wrapped to the row's width (the list's own painting elides it).
class WrappedChoice : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the row with its text taken out, which leaves the background and the
    // selection; the wrapped text then goes on top. The width must match the one layOut() measured
    // with: in a list 400 wide with a frame of 1, both get 400 - 2 - 8 = 390.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        const QRect inside = item.rect.adjusted(kChoicePadX, kChoicePadY, -kChoicePadX, 0);
        QTextLayout layout(text, item.font, painter->device());
        layOutLines(layout, inside.width());
        painter->save();
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, inside.topLeft());
        painter->restore();
    }
};

QString choiceLine(int number, const QString& choice) {
    // An empty choice shows as its number alone.
    return NumberText(number) + QStringLiteral("-") +
           (choice.isEmpty() ? QString() : QStringLiteral(" ") + choice);
}

}  // namespace

const QString AnswerBox::kHowToAnswer =
    QStringLiteral("Tape le numéro de ta réponse, puis appuie sur Entrée.");

// Builds the widgets first and calls layOut() near the end, since that reads the layout, the
// question, the list, the line of help and the field.
AnswerBox::AnswerBox(const AnswerPrompt& prompt, const QString& title, const QString& defaultText,
                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("answerBox"));
    question_ = new QLabel(prompt.question);
    question_->setObjectName(QStringLiteral("prompt"));
    // Keeps characters such as < in a question from being read as markup.
    question_->setTextFormat(Qt::PlainText);
    question_->setWordWrap(true);
    question_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    choices_ = new QListWidget;
    choices_->setObjectName(QStringLiteral("choices"));
    choices_->setAccessibleName(QStringLiteral("Réponses"));
    choices_->setAccessibleDescription(
        QStringLiteral("Un clic ou les flèches mettent le numéro de la réponse dans la case."));
    // setItemDelegate() does not take ownership, so the list is made the delegate's parent to have
    // it deleted.
    choices_->setItemDelegate(new WrappedChoice(choices_));
    choices_->setWordWrap(true);
    choices_->setTextElideMode(Qt::ElideNone);
    const int count = int(prompt.choices.size());
    // Gathers what the field's accessible description will say, in reading order.
    QStringList heard = {prompt.question};
    for (int i = 0; i < count; ++i) {
        const QString line = choiceLine(i + 1, prompt.choices[i]);
        auto* item = new QListWidgetItem(line, choices_);
        // Its number and where it stands among the choices, for a screen reader.
        const QString spoken =
            QStringLiteral("%1, %2 sur %3").arg(line.trimmed()).arg(i + 1).arg(count);
        item->setData(Qt::AccessibleTextRole, spoken);
        heard.append(spoken);
    }
    // The keyboard focus stays in the field, whose event filter moves through the choices.
    choices_->setFocusPolicy(Qt::NoFocus);
    // Every choice shows whole: the box scrolls them all together when they are too many.
    choices_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    choices_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The question and the list were made without a parent; the column gives them this one, and
    // setWidget() below hands it to the scroll area.
    auto* shown = new QWidget;
    auto* column = new QVBoxLayout(shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(question_);
    column->addWidget(choices_);
    // Takes up spare height, so the question and the choices stay together at the top.
    column->addStretch(1);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("questionArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(shown);
    scroll_->setFocusPolicy(Qt::NoFocus);

    howTo_ = new QLabel(kHowToAnswer, this);
    howTo_->setObjectName(QStringLiteral("howToAnswer"));
    howTo_->setWordWrap(true);

    field_ = new QLineEdit(defaultText, this);
    field_->setObjectName(QStringLiteral("answer"));
    field_->setAccessibleName(QStringLiteral("Réponse"));
    // Heard as the box opens, with the field: the question and every choice.
    heard.append(kHowToAnswer);
    field_->setAccessibleDescription(heard.join(QLatin1Char('\n')));
    field_->selectAll();
    // The filter must see a key before the line edit acts on it, to turn digit-row signs into
    // digits and arrows into choices.
    field_->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    shareButtonIcons(buttons);
    // Both signals are needed: clicking the row that is already current sends no
    // currentRowChanged, yet must put its number back if something else was typed meanwhile.
    connect(choices_, &QListWidget::currentRowChanged, this, &AnswerBox::pick);
    connect(choices_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pick(choices_->row(item)); });
    connect(choices_, &QListWidget::doubleClicked, this, [this](const QModelIndex& index) {
        pick(index.row());
        accept();
    });

    auto* row = new QHBoxLayout;
    row->addWidget(field_, 1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    layout->addWidget(howTo_);
    layout->addLayout(row);
    // The dialog takes its layout's size hint and cannot be resized by hand, so the fixed sizes
    // set in layOut() decide how large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Has to come before layOut(), which leaves the list out of its sums when it is hidden.
    if (prompt.choices.isEmpty()) choices_->hide();
    const QScreen* where = parent ? parent->screen() : screen();
    layOut(QApplication::font(), 0, where ? where->availableGeometry() : QRect(0, 0, 1024, 768));
    field_->setFocus();
}

// Takes the largest of three needs, then caps it at the room's width. With characters 8 wide on
// average a line needs 36 * 8 + 40 = 328; if the title needs 310 and the zoomed minimum is 320,
// the box is 328 wide.
int AnswerBox::widthFor(const QString& title, const QFont& reading, const QRect& room) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Two digits to spare: « Question n° 9 » and « Question n° 10 » take one width.
    const int titleNeed =
        QFontMetrics(bold).horizontalAdvance(title + QStringLiteral("00")) + kTitleBarExtras;
    const int lineNeed = QFontMetrics(reading).averageCharWidth() * kLineChars + 40;
    return std::min(std::max({titleNeed, lineNeed, zoomed(kNarrowest)}), room.width());
}

void AnswerBox::layOut(const QFont& reading, int width, const QRect& room) {
    // The cast holds because the constructor installs a QVBoxLayout.
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    const QMargins margins = layout->contentsMargins();
    // spacing() can be negative when the style decides the gap for each pair of widgets.
    const int spacing = std::max(0, layout->spacing());
    const int outer =
        std::min(width > 0 ? width : widthFor(windowTitle(), reading, room), room.width());
    // From frame width to content width: 400 outside with margins of 9 gives 400 - 8 - 18 = 374.
    // It does not go below 120, even in a very narrow room.
    const int inner = std::max(120, outer - kFrame.width() - margins.left() - margins.right());
    // The fonts come first, because the heights measured below depend on them.
    question_->setFont(reading);
    choices_->setFont(reading);
    howTo_->setFont(reading);
    howTo_->setFixedWidth(inner);

    // The height of the question and the choices laid out that wide.
    const auto shownHeight = [this, &reading, spacing](int wide) {
        // This also sets the sizes of the question, the rows and the list, so the last call
        // decides how they look.
        question_->setFixedWidth(wide);
        int height = question_->heightForWidth(wide);
        // isHidden() rather than !isVisible(): before the box is shown, none of its children is
        // visible.
        if (choices_->isHidden()) return height;
        const int frame = 2 * choices_->frameWidth();
        int rows = 0;
        for (int i = 0; i < choices_->count(); ++i) {
            QListWidgetItem* item = choices_->item(i);
            QTextLayout lines(item->text(), reading, choices_);
            // Rounded up so that the last line is not cut: three lines of 17.3 make 51.9, so 52,
            // and with the pads 58.
            const int tall =
                qCeil(layOutLines(lines, wide - frame - 2 * kChoicePadX)) + 2 * kChoicePadY;
            item->setSizeHint(QSize(wide - frame, tall));
            rows += tall;
        }
        choices_->setFixedSize(wide, rows + frame);
        return height + spacing + rows + frame;
    };
    const int below = howTo_->heightForWidth(inner) + spacing +
                      std::max(field_->sizeHint().height(), 30) + spacing;
    // What is left for the scroll area: a room 768 high, margins of 9 and 80 for the rows below
    // give 768 - 32 - 18 - 80 = 638.
    const int free = room.height() - kFrame.height() - margins.top() - margins.bottom() - below;
    int height = shownHeight(inner);
    if (height <= free) {
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // Taller than the screen: they scroll, beside a scroll bar of their own.
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
        // The bar takes width from the text, so everything is wrapped again for the narrower
        // space. The new height is not needed, since the area gets the free height instead.
        shownHeight(inner - bar - 2);
        height = std::max(60, free);
    }
    scroll_->setFixedSize(inner, height);
    // Applies the new size at once, so that size() is right for the placing that follows.
    adjustSize();
}

// QRect::right() is the last pixel inside, hence the + 1: in a room from 0 and 1024 wide, a box
// 408 wide with its frame gets x = 616 at most. The inner max() keeps the bounds in order when the
// box is larger than the room; its left and top edges then stay in view.
void AnswerBox::placeAt(const QPoint& place, const QRect& room) {
    const QSize outer = size() + kFrame;
    const int x =
        std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
    const int y =
        std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
    move(x, y);
}

// OK on an empty field and Cancel both give an empty text, so a caller cannot tell them apart by
// isEmpty().
QString AnswerBox::answer() const {
    return result() == QDialog::Accepted ? field_->text() : QString();
}

// setCurrentRow() sends currentRowChanged, which calls pick() again; by then the row is current,
// so the nesting ends there. The row can be -1 when the list has no current one.
void AnswerBox::pick(int row) {
    if (row < 0 || row >= choices_->count()) return;
    if (choices_->currentRow() != row) choices_->setCurrentRow(row);
    // The list is as tall as its rows and does not scroll, so the outer area has to. The margin
    // round the middle covers the whole row: for a height of 40 it is 22 above and below.
    const QRect rect = choices_->visualItemRect(choices_->item(row));
    const QPoint middle = choices_->viewport()->mapTo(scroll_->widget(), rect.center());
    scroll_->ensureVisible(middle.x(), middle.y(), 0, rect.height() / 2 + 2);
    field_->setText(QString::number(row + 1));
    // With the number selected, the next digit typed replaces it instead of being added to it.
    field_->selectAll();
    field_->setFocus();
}

bool AnswerBox::eventFilter(QObject* target, QEvent* event) {
    if (target == field_ && event->type() == QEvent::KeyPress) {
        // The digit row of a French keyboard gives these without Shift: a child pressing the key
        // marked 4 means 4, not « ' ».
        static const QString kDigitRow = QStringLiteral("&é\"'(-è_çà");
        const auto* press = static_cast<QKeyEvent*>(event);
        const QString typed = press->text();
        // The length test matters: a key without text, such as an arrow, gives an empty string,
        // which indexOf() would find at 0.
        const qsizetype sign = typed.size() == 1 ? kDigitRow.indexOf(typed) : -1;
        // Keeps shortcuts and the keypad as they are: the minus of the keypad is not taken for a
        // 6.
        const Qt::KeyboardModifiers others =
            Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier;
        if (sign >= 0 && !(press->modifiers() & others)) {
            // The sign's place gives its digit: & at 0 gives 1, and à at 9 gives 10 % 10 = 0.
            // insert() replaces selected text, as typing does.
            field_->insert(QString::number((sign + 1) % 10));
            return true;
        }
    }
    if (target == field_ && event->type() == QEvent::KeyPress && choices_->count() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // With no current row, Down starts at the first choice and Up at the last. The ends do
            // not wrap round: Down on the last of three stays there.
            const int row = choices_->currentRow();
            int next = 0;
            if (row < 0)
                next = key == Qt::Key_Down ? 0 : choices_->count() - 1;
            else
                next = std::clamp(row + (key == Qt::Key_Down ? 1 : -1), 0, choices_->count() - 1);
            // Called even if the row stays the same, so its number replaces whatever was typed.
            pick(next);
            return true;
        }
    }
    return QDialog::eventFilter(target, event);
}

QString AnswerBox::ask(QAbstractScrollArea* reading, const QList<QAction*>& allowed) {
    // Clears the result of an earlier question, so that a loop ended without OK counts as Cancel.
    setResult(QDialog::Rejected);
    // Lives until ask() returns; its destructor then frees the window and restores the text.
    ReadingGate gate(parentWidget(), reading, this, allowed);
    QEventLoop loop;
    // The loop is the receiver, so the connection goes with it and repeated calls do not pile up.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    // show() rather than exec(), which would make the box modal and cut off the reading area.
    show();
    raise();
    activateWindow();
    // Ended by OK, Cancel or closing the box; the program's end also ends it (as Cancel).
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    hide();
    return answer();
}

}  // namespace olmaro

namespace olmaro {

// Uses the box's current width, so layOut() comes first. A box 200 high asked for with height 300
// is placed as one 332 high, frame included; with 0 its own height counts.
void AnswerBox::placeClearOf(const QList<QRect>& keepClear, const QPoint& anchor, int height) {
    const QScreen* where = parentWidget() ? parentWidget()->screen() : screen();
    if (!where) return;
    // The frame is known only once the box is shown: allow for a title bar and borders.
    const QSize outer = QSize(width(), std::max(height, this->height())) + kFrame;
    const QPoint place = placeBox(outer, where->availableGeometry(), keepClear, anchor);
    move(place);
}

}  // namespace olmaro
