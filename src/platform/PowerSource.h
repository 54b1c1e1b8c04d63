#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace lumen {

// Whether the computer runs on its battery, as UPower tells on the system bus; never on battery where
// there is no UPower (a desktop computer, a container). Asked without waiting; the answer and every
// change arrive as changed().
class PowerSource final : public QObject
{
    Q_OBJECT

public:
    explicit PowerSource(QObject *parent = nullptr);

    [[nodiscard]] bool onBattery() const { return m_onBattery; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void ask();
    void setOnBattery(bool onBattery);

    bool m_onBattery = false;
};

} // namespace lumen
