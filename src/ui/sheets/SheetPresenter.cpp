/*
 * Keeps each bound flag of the store and its sheet in step, in both directions. A change signal
 * leads to sync(), which presents or dismisses a sheet, and a closing sheet leads back to the
 * setter. The sheet pointer in the binding records what is already in force, so a repeated signal
 * does nothing.
 */
#include "SheetPresenter.h"

#include "SheetFrame.h"
#include "SheetHost.h"
#include "app/PublishStore.h"

namespace lumen {

SheetPresenter::SheetPresenter(PublishStore &store, SheetHost &host, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_host(host)
{}

void SheetPresenter::bind(Getter get, Signal changed, Setter set, Factory make)
{
    m_bindings.push_back(std::make_unique<Binding>(Binding{get, set, std::move(make), {}}));
    Binding *binding = m_bindings.back().get();
    connect(&m_store, changed, this, [this, binding] { sync(*binding); });
    // The flag may be true already, and no signal would report that.
    sync(*binding);
}

SheetFrame *SheetPresenter::sheetFor(Getter get) const
{
    for (const auto &binding : m_bindings) {
        if (binding->get == get)
            return binding->sheet;
    }
    return nullptr;
}

void SheetPresenter::sync(Binding &binding)
{
    const bool wanted = (m_store.*binding.get)();
    if (wanted && !binding.sheet) {
        SheetFrame *sheet = binding.make ? binding.make() : nullptr;
        if (!sheet)
            return;
        binding.sheet = sheet;
        connect(sheet, &SheetFrame::dismissed, this, [this, &binding, sheet] {
            if (binding.sheet == sheet)
                binding.sheet = nullptr;
            // Closing by any means clears the flag; a flag already false stays untouched.
            if ((m_store.*binding.get)())
                (m_store.*binding.set)(false);
        });
        m_host.present(sheet);
    } else if (!wanted && binding.sheet) {
        SheetFrame *sheet = binding.sheet;
        // Cleared before dismiss(), so a sync() set off by the closing does not find the old
        // sheet.
        binding.sheet = nullptr;
        sheet->dismiss();
    }
}

} // namespace lumen
