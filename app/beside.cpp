#include "app/beside.h"

#include <dlfcn.h>

#include <QByteArray>

namespace olmaro {

void* findBesideWindow(const char* library, const char* name, QString* reason) {
    // The window's library knows where it was loaded from; the others are in the same folder,
    // never looked for elsewhere.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&findBesideWindow), &self) == 0 ||
        self.dli_fname == nullptr) {
        *reason = QStringLiteral("le dossier du programme est inconnu");
        return nullptr;
    }
    QByteArray path(self.dli_fname);
    path = path.left(path.lastIndexOf('/') + 1) + library;
    void* handle = ::dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
    void* found = handle != nullptr ? ::dlsym(handle, name) : nullptr;
    if (found == nullptr) *reason = QString::fromLocal8Bit(::dlerror());
    return found;
}

}  // namespace olmaro
