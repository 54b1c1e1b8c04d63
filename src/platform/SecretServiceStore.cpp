/*
 * Keeps the program's secrets in the desktop's Secret Service through libsecret's blocking calls.
 * Items are found by two attributes, a fixed service name and the entry's key as account, so
 * reading, writing and removing must all use the same pair. Each public operation creates its own
 * Deadline, whose cancellable bounds the time spent in libsecret. Failures are logged at debug
 * level and returned as an empty optional or false.
 */
#include "SecretServiceStore.h"

#include <QLoggingCategory>

#include <libsecret/secret.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lumen {

Q_LOGGING_CATEGORY(lcSecrets, "lumen.secrets", QtWarningMsg)

namespace {

constexpr const char *serviceName = "Lumen Publish";

// The attribute names here must match those passed in the calls below. The object is static
// because libsecret receives a pointer to it, and the null name ends the attribute list.
const SecretSchema *schema()
{
    // Matching on attributes alone (not the schema name) finds items other tools stored for us too.
    static const SecretSchema s = {
        "studio.brightfin.LumenPublish",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &s;
}

// unique_ptr skips the deleter for a null pointer, so an ErrorPtr can wrap the error variable
// whether or not the call set it.
struct ErrorFree
{
    void operator()(GError *e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref
{
    void operator()(gpointer o) const { g_object_unref(o); }
};

struct HashTableUnref
{
    void operator()(GHashTable *t) const { g_hash_table_unref(t); }
};

// libsecret's synchronous calls run their own main loop until D-Bus answers. A watchdog thread
// cancels the call once the time is up; the call then returns with G_IO_ERROR_CANCELLED.
class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds timeout)
        : m_cancellable(g_cancellable_new())
        , m_watchdog([this, timeout] {
            std::unique_lock lock(m_mutex);
            // The predicate covers a call that finishes before this thread starts waiting, when
            // the notification would otherwise be lost, as well as spurious wake-ups. Cancelling
            // happens only if the flag is still false when the time is up.
            if (!m_done.wait_for(lock, timeout, [this] { return m_finished; }))
                g_cancellable_cancel(m_cancellable.get());
        })
    {}

    ~Deadline()
    {
        {
            // Set under the mutex, so the watchdog cannot miss the change between testing the flag
            // and going to sleep.
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        // Joined before the members are destroyed, as the watchdog uses them. The notification
        // ends its wait early, so a quick call does not sit out the whole timeout.
        m_watchdog.join();
    }

    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    GCancellable *cancellable() const { return m_cancellable.get(); }

private:
    std::unique_ptr<GCancellable, ObjectUnref> m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watchdog; // last: starts after the members it uses exist
};

void report(const char *operation, GError *error)
{
    // The message never carries a secret: libsecret reports D-Bus and keyring state only.
    if (error)
        qCDebug(lcSecrets, "%s failed: %s", operation, error->message);
}

} // namespace

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{}

std::optional<QHash<QString, QString>> SecretServiceStore::readAll()
{
    // One time limit spans the search and all retrievals below, not each call separately.
    Deadline deadline(m_timeout);
    GError *rawError = nullptr;
    std::unique_ptr<GHashTable, HashTableUnref> query(g_hash_table_new(g_str_hash, g_str_equal));
    // The table has no destroy functions, so it frees neither key nor value; both are static
    // strings, and the casts only satisfy the C signature.
    g_hash_table_insert(query.get(), const_cast<char *>("service"), const_cast<char *>(serviceName));

    // Searching by service alone returns the items of every account; without SECRET_SEARCH_ALL
    // only one match would come back.
    GList *items = secret_password_searchv_sync(
        schema(), query.get(), SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        deadline.cancellable(), &rawError);
    ErrorPtr error(rawError);
    if (error) {
        report("search", error.get());
        return std::nullopt;
    }

    QHash<QString, QString> result;
    for (GList *node = items; node; node = node->next) {
        auto *item = SECRET_RETRIEVABLE(node->data);
        std::unique_ptr<GHashTable, HashTableUnref> attributes(secret_retrievable_get_attributes(item));
        const auto *account = static_cast<const char *>(g_hash_table_lookup(attributes.get(), "account"));
        // An item without an account attribute has no key to be filed under, so it is passed over
        // without failing the read.
        if (!account)
            continue;
        GError *retrieveError = nullptr;
        SecretValue *value =
            secret_retrievable_retrieve_secret_sync(item, deadline.cancellable(), &retrieveError);
        ErrorPtr retrieveGuard(retrieveError);
        if (!value) {
            // A locked item has no loaded secret; the whole store counts as unreadable then.
            report("retrieve", retrieveError);
            g_list_free_full(items, g_object_unref);
            return std::nullopt;
        }
        gsize length = 0;
        const gchar *bytes = secret_value_get(value, &length);
        // The length is passed on rather than relying on a terminating null. If two items share an
        // account, the later one in the list replaces the earlier.
        result.insert(QString::fromUtf8(account), QString::fromUtf8(bytes, qsizetype(length)));
        secret_value_unref(value);
    }
    // Frees the list nodes and drops the reference held on each item; the early return above has
    // to do the same.
    g_list_free_full(items, g_object_unref);
    return result;
}

bool SecretServiceStore::write(const QString &key, const QString &value)
{
    Deadline deadline(m_timeout);
    const QByteArray account = key.toUtf8();
    const QByteArray secret = value.toUtf8();
    // The label is what keyring programs display, for example "Lumen Publish (x.apiKey)"; lookups
    // do not use it.
    const QByteArray label = QByteArray(serviceName) + " (" + account + ')';
    GError *rawError = nullptr;
    // The attributes follow as name and value pairs closed by a null pointer. An item with the
    // same pair in the default collection is updated, so writing a key again replaces its secret.
    const gboolean ok = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), deadline.cancellable(),
        &rawError, "service", serviceName, "account", account.constData(), nullptr);
    ErrorPtr error(rawError);
    report("store", error.get());
    return ok && !error;
}

bool SecretServiceStore::remove(const QString &key)
{
    Deadline deadline(m_timeout);
    const QByteArray account = key.toUtf8();
    GError *rawError = nullptr;
    // The returned boolean is ignored because it is also false when nothing matched; only the
    // error distinguishes a real failure.
    secret_password_clear_sync(schema(), deadline.cancellable(), &rawError, "service", serviceName, "account",
                               account.constData(), nullptr);
    ErrorPtr error(rawError);
    report("clear", error.get());
    // Clearing an entry that does not exist is not a failure: the entry is gone either way.
    return !error;
}

} // namespace lumen
