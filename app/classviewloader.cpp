// The window's own openClassResults (see results/ui/openclassview.h): it loads
// olmaro-classview.so, beside the window's library, the first time the class view is opened.

#include <QMessageBox>

#include "app/beside.h"
#include "results/ui/classviewlibrary.h"
#include "state/window.h"

namespace olmaro::results {

void openClassResults(const QString& folder, ReportPrinterFactory printers, const Clock& clock,
                      QWidget* parent) {
    static QString reason;
    static const auto open = reinterpret_cast<OpenClassResults>(
        findBesideWindow("olmaro-classview.so", kOpenClassResultsSymbol, &reason));
    if (open == nullptr) {
        QMessageBox box(QMessageBox::Warning, kApplicationTitle,
                        QStringLiteral("Les résultats de la classe ne peuvent pas être montrés : "
                                       "la partie du programme qui les montre n'a pas pu être "
                                       "chargée (%1). Réinstallez le programme.")
                            .arg(reason),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    open(folder, printers, clock, parent);
}

}  // namespace olmaro::results
