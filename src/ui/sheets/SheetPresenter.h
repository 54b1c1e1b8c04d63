#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace lumen {

class PublishStore;
class SheetFrame;
class SheetHost;

// Binds the store's sheet flags to sheets in a host: a flag turning true makes its sheet, a sheet
// closing by any means writes false back, and a flag turning false closes its sheet.
class SheetPresenter final : public QObject
{
    Q_OBJECT

public:
    using Getter = bool (PublishStore::*)() const;
    using Setter = void (PublishStore::*)(bool);
    using Signal = void (PublishStore::*)();
    using Factory = std::function<SheetFrame *()>;

    SheetPresenter(PublishStore &store, SheetHost &host, QObject *parent = nullptr);

    // Shows the sheet made by `make` while the flag is true.
    void bind(Getter get, Signal changed, Setter set, Factory make);

    // The sheet shown (or waiting) for a flag, if any.
    [[nodiscard]] SheetFrame *sheetFor(Getter get) const;

private:
    struct Binding
    {
        Getter get;
        Setter set;
        Factory make;
        QPointer<SheetFrame> sheet;
    };
    void sync(Binding &binding);

    PublishStore &m_store;
    SheetHost &m_host;
    // Stable addresses: connections hold pointers to the entries.
    std::vector<std::unique_ptr<Binding>> m_bindings;
};

} // namespace lumen
