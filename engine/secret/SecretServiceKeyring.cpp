// libsecret's asynchronous calls, each run to its end or its time limit on a private context.
#include "engine/secret/SecretServiceKeyring.h"

#include <algorithm>
#include <functional>

#include <libsecret/secret.h>

namespace torva {

// The schema and the main context the calls run on, alive as long as the keyring.
struct SecretServiceKeyring::Parts {
    SecretSchema schema{};
    GMainContext* context = g_main_context_new();

    Parts() {
        schema.name = kSchemaName;
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
    }
    ~Parts() { g_main_context_unref(context); }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
};

namespace {

// One call in flight. It lives on the heap and is freed by whichever of the waiter and the
// finished call comes last, so a call that outlives its wait never touches freed memory.
struct Call {
    GAsyncResult* result = nullptr;
    int owners = 2;

    static void Finished(GObject*, GAsyncResult* result, gpointer data) {
        Call* call = static_cast<Call*>(data);
        call->result = G_ASYNC_RESULT(g_object_ref(result));
        call->Release();
    }
    void Release() {
        if (--owners > 0) return;
        if (result != nullptr) g_object_unref(result);
        delete this;
    }
};

// Starts an asynchronous call with its callback and data.
using Starter = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;
// Reads the call's result into the secret (a lookup); false with the error set when it failed.
using Finisher = std::function<bool(GAsyncResult*, GError**, std::string&)>;

gboolean Raise(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// A timer on the context that raises `flag` after `milliseconds`.
GSource* Timer(GMainContext* context, int milliseconds, bool& flag) {
    GSource* timer = g_timeout_source_new(static_cast<guint>(milliseconds));
    g_source_set_callback(timer, Raise, &flag, nullptr);
    g_source_attach(timer, context);
    return timer;
}

void Drop(GSource* timer) {
    if (timer == nullptr) return;
    g_source_destroy(timer);
    g_source_unref(timer);
}

// Iterates the context until the call finishes or `timeout` passes; a call still running then is
// cancelled and given half a second to say so.
void Wait(GMainContext* context, int timeout, GCancellable* cancel, const Call& call) {
    bool timeUp = false;
    bool graceUp = false;
    GSource* timer = Timer(context, timeout, timeUp);
    GSource* grace = nullptr;
    while (call.result == nullptr && !graceUp) {
        g_main_context_iteration(context, TRUE);
        if (timeUp && grace == nullptr) {
            g_cancellable_cancel(cancel);
            grace = Timer(context, 500, graceUp);
        }
    }
    Drop(timer);
    Drop(grace);
}

Keyring::Answer Finish(const Call& call, bool cancelled, const Finisher& finish) {
    Keyring::Answer answer;
    GError* error = nullptr;
    if (call.result != nullptr && !cancelled && finish(call.result, &error, answer.secret) &&
        error == nullptr) {
        answer.answered = true;
        return answer;
    }
    answer.error = cancelled || error == nullptr ? "no answer in time" : error->message;
    if (error != nullptr) g_error_free(error);
    return answer;
}

Keyring::Answer Run(GMainContext* context, int timeout, const Starter& start,
                    const Finisher& finish) {
    g_main_context_push_thread_default(context);
    GCancellable* cancel = g_cancellable_new();
    auto* call = new Call();
    start(cancel, &Call::Finished, call);
    Wait(context, timeout, cancel, *call);
    Keyring::Answer answer = Finish(*call, g_cancellable_is_cancelled(cancel) != FALSE, finish);
    call->Release();
    g_object_unref(cancel);
    g_main_context_pop_thread_default(context);
    return answer;
}

}  // namespace

SecretServiceKeyring::SecretServiceKeyring(std::string profile, int timeoutMilliseconds)
    : profile_(std::move(profile)),
      timeout_(timeoutMilliseconds),
      parts_(std::make_unique<Parts>()) {}

SecretServiceKeyring::~SecretServiceKeyring() = default;

Keyring::Answer SecretServiceKeyring::Lookup(std::string_view name) {
    const std::string key(name);
    return Run(
        parts_->context, timeout_,
        [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
            secret_password_lookup(&parts_->schema, cancel, done, data, "profile", profile_.c_str(),
                                   "name", key.c_str(), nullptr);
        },
        [](GAsyncResult* result, GError** error, std::string& secret) {
            gchar* found = secret_password_lookup_finish(result, error);
            if (found != nullptr) {
                secret = found;
                secret_password_free(found);  // wipes its copy
            }
            return *error == nullptr;
        });
}

Keyring::Answer SecretServiceKeyring::Store(std::string_view name, std::string_view secret) {
    const std::string key(name);
    const std::string label = "Torva: " + key;
    std::string value(secret);
    Answer answer = Run(
        parts_->context, timeout_,
        [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
            secret_password_store(&parts_->schema, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                  value.c_str(), cancel, done, data, "profile", profile_.c_str(),
                                  "name", key.c_str(), nullptr);
        },
        [](GAsyncResult* result, GError** error, std::string&) {
            return secret_password_store_finish(result, error) != FALSE;
        });
    std::fill(value.begin(), value.end(), '\0');
    return answer;
}

Keyring::Answer SecretServiceKeyring::Erase(std::string_view name) {
    const std::string key(name);
    return Run(
        parts_->context, timeout_,
        [&](GCancellable* cancel, GAsyncReadyCallback done, gpointer data) {
            secret_password_clear(&parts_->schema, cancel, done, data, "profile", profile_.c_str(),
                                  "name", key.c_str(), nullptr);
        },
        [](GAsyncResult* result, GError** error, std::string&) {
            // Clearing a name that holds nothing answers false without an error.
            secret_password_clear_finish(result, error);
            return *error == nullptr;
        });
}

}  // namespace torva
