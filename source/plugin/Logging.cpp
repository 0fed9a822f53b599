#include "Logging.h"

#include <new>
#include <utility>

namespace {

alignas(std::shared_ptr<CVarManagerWrapper>) unsigned char sharedCvarManagerStorage[sizeof(
    std::shared_ptr<CVarManagerWrapper>)];

}  // namespace

// Never destroyed on its own: the module's teardown releases it ahead of the
// plug-in handle, and that order must not depend on the order in which the
// units' globals are destroyed.
std::shared_ptr<CVarManagerWrapper>& sharedCvarManager =
    *new (sharedCvarManagerStorage) std::shared_ptr<CVarManagerWrapper>();

void logFinishedLine(std::string line) noexcept {
    try {
        sharedCvarManager->log(std::move(line));
    } catch (...) {
    }
}
