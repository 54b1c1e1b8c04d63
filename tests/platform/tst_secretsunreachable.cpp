// A credential store that never answers must not hold the program up: it reads as empty.
// Its own program, because the session bus connection is made once per process.
#include "TestEnvironment.h"

#include "model/Secrets.h"
#include "platform/SecretServiceStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestSecretsUnreachable : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    int listener = -1;

private Q_SLOTS:
    void initTestCase()
    {
        // A socket that accepts connections into its backlog but never speaks D-Bus.
        const QByteArray path = dir.filePath(u"silent-bus"_s).toUtf8();
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        QCOMPARE(::listen(listener, 8), 0);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
        test::resetUserState();
    }

    void cleanupTestCase()
    {
        if (listener >= 0)
            ::close(listener);
    }

    void silentServiceReadsAsEmpty()
    {
        Secrets::install(std::make_shared<SecretServiceStore>(std::chrono::milliseconds(500)));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Secrets::load(), (QHash<QString, QString>()));
        // A write is kept in memory although the store cannot take it.
        Secrets::set(u"kept"_s, u"ayrshare.key"_s);
        QCOMPARE(Secrets::apiKey(), u"kept"_s);
        // Generous: the point is that nothing waits for D-Bus' own 25-second timeout.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }
};

LUMEN_TEST_MAIN(TestSecretsUnreachable)
#include "tst_secretsunreachable.moc"
