#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "workshop/ui/checkview.h"
#include "workshop/ui/questioneditor.h"

class QWidget;

namespace olmaro {

struct Context;

// The workshop's windows beside the main window: the question editor and the library check, with
// real dialogs. openText opens a text for editing in Text1 at a line.
class WorkshopWindows : public QObject {
    Q_OBJECT

public:
    using OpenText = std::function<void(const QString& path, int line)>;
    WorkshopWindows(Context& context, QWidget* window, OpenText openText);
    ~WorkshopWindows() override;

    // The question editor on the file, at a line of its text tab when line > 0.
    void editQuestions(const QString& path, int line = 0);
    // The question file of the text last opened; offers to make it when it is missing.
    void editQuestionsOfText();
    // « Vérifier la bibliothèque ».
    void showLibraryCheck();
    // Closes the workshop's windows before the next sign-in (the editor offers to save first);
    // false when the teacher kept the editor open.
    bool closeAll();

    QuestionEditor* editor() const { return editor_; }
    LibraryCheckView* check() const { return check_; }

private:
    void open(const QString& path, int line);

    Context& context_;
    QWidget* window_;
    OpenText openText_;
    QPointer<QuestionEditor> editor_;
    QPointer<LibraryCheckView> check_;
};

}  // namespace olmaro
