#include "SystemDesktop.h"

#include <canberra.h>

using namespace Qt::StringLiterals;

namespace lumen {

struct SystemDesktop::Canberra
{
    ca_context *context = nullptr;
    ~Canberra()
    {
        if (context)
            ca_context_destroy(context);
    }
};

SystemDesktop::SystemDesktop(std::function<void()> beep)
    : m_canberra(std::make_unique<Canberra>())
    , m_beep(std::move(beep))
{
    if (ca_context_create(&m_canberra->context) != CA_SUCCESS) {
        m_canberra->context = nullptr;
        return;
    }
    ca_context_change_props(m_canberra->context, CA_PROP_APPLICATION_NAME, "Lumen Publish",
                            CA_PROP_APPLICATION_ID, "studio.brightfin.LumenPublish", nullptr);
}

SystemDesktop::~SystemDesktop() = default;

QString SystemDesktop::eventId(const QString &name)
{
    if (name == "Pop"_L1)
        return u"message-new-instant"_s;
    if (name == "Hero"_L1)
        return u"complete"_s;
    if (name == "Basso"_L1)
        return u"dialog-error"_s;
    return {};
}

void SystemDesktop::playSound(const QString &name)
{
    const QByteArray id = eventId(name).toUtf8();
    // ca_context_play returns at once; the sound plays on libcanberra's own thread.
    if (!id.isEmpty() && m_canberra->context &&
        ca_context_play(m_canberra->context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS)
        return;
    // Only the error sound must never go unheard; a missing "Pop" is better than a beep.
    if (name == "Basso"_L1 && m_beep)
        m_beep();
}

} // namespace lumen
