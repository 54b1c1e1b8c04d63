// Which posting-service accounts the current customer has connected.
#include "model/PublishStore.h"

#include "model/Secrets.h"

namespace lumen {

QCoro::Task<> PublishStore::refreshConnections()
{
    // Without a key nothing can be asked; the state is then undetermined, not "nothing connected".
    if (Secrets::apiKey().isEmpty()) {
        setConnected(std::nullopt);
        co_return;
    }
    // Asking the posting service comes with its client; until then the state stays as it is.
    co_return;
}

} // namespace lumen
