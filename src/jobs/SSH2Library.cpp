// The libssh2 functions the SSH client calls, each passing the call on to
// the library loaded at the first call. Programs that never open an SSH
// session (every batch run that reads or writes files) thus never load
// libssh2 and the OpenSSL library under it, whose start-up relocations cost
// more than a small file's whole read. The declarations come from libssh2.h,
// so a signature written here that differs from the library's does not
// compile.
#include <libssh2.h>
#include <libssh2_sftp.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The versioned name, looked up on the dynamic loader's usual search path. It also appears in the
// abort message so a user can see which library was missing.
constexpr const char* kLibrary = "libssh2.so.1";

// Loads the library on the first call only and returns its handle, or nullptr when it cannot be
// loaded. A failed load is remembered: later calls return nullptr without trying dlopen again,
// because call_once marks its function done once it returns without throwing.
void* Library()
{
    // Function-local statics are initialised on first use in a way that is thread-safe since
    // C++11. Together with call_once, two threads that start sessions at the same time load the
    // library only once.
    static std::once_flag once;
    // Stays nullptr when dlopen fails, and every caller takes that to mean the library is
    // unavailable.
    static void* library = nullptr;
    // RTLD_NOW resolves all of the library's symbols, including those from OpenSSL, at load time.
    // A broken installation therefore fails here, in one place, rather than midway through a
    // session. RTLD_LOCAL keeps the library's symbols out of the global scope seen by libraries
    // loaded later.
    std::call_once(once, [] { library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL); });
    // After the first call this is only a check of the once flag and a pointer read. That keeps
    // repeated calls cheap in libssh2_init and libssh2_session_init_ex.
    return library;
}

// The library's function; a library without it cannot serve the client.
template <typename F>
F Resolved(const char* name)
{
    // Loads the library if this is the first call. A function resolved before any session exists,
    // such as libssh2_init, is what triggers the load.
    void* library = Library();
    // dlsym on the library's own handle searches that library and its dependencies, not the
    // program. It therefore finds libssh2's function rather than the forwarding function of the
    // same name defined further down.
    void* symbol = library ? dlsym(library, name) : nullptr;
    // Both "library missing" and "function missing" end up here. The first case is reached only
    // from the forwarders, because libssh2_init and libssh2_session_init_ex check Library() before
    // calling Resolved.
    if (!symbol) {
        // dlerror is asked only when dlopen succeeded, so the message it returns belongs to this
        // dlsym call. When the library is absent, the text says "not loaded" instead.
        std::fprintf(stderr, "Cannot use %s from %s: %s\n", name, kLibrary, library ? dlerror() : "not loaded");
        // Ends the process rather than returning, so callers never see a null function pointer. A
        // library without one of these functions cannot run a session the client has already
        // begun.
        std::abort();
    }
    // Converting the data pointer from dlsym to a function pointer is only conditionally supported
    // in C++, but POSIX requires it to work for dlsym results.
    return reinterpret_cast<F>(symbol);
}

} // namespace

// Defines one extern "C" function per use, with the signature taken from libssh2.h through
// decltype(&name). params and args are passed with their parentheses because the macro pastes them
// directly after the name and after the resolved pointer. The function is looked up on its own
// first call, and thread-safe static initialisation makes concurrent first calls resolve it once.
// These functions do not check Library() first: each one takes a session, agent, channel,
// known-hosts or SFTP handle, and only the loaded library hands those out.
#define ZV_SSH2_FORWARD(ret, name, params, args)                                                                       \
    ret name params                                                                                                    \
    {                                                                                                                  \
        static const auto function = Resolved<decltype(&name)>(#name);                                                 \
        return function args;                                                                                          \
    }

extern "C" {

// Without the library no session starts: the client reports that instead.
int libssh2_init(int flags) { return Library() ? Resolved<decltype(&libssh2_init)>("libssh2_init")(flags) : -1; }

// Every session starts here, so the library's absence must show up as a normal failure. The client
// then reports that no session could be created, instead of the process aborting in Resolved.
LIBSSH2_SESSION* libssh2_session_init_ex(LIBSSH2_ALLOC_FUNC((*my_alloc)), LIBSSH2_FREE_FUNC((*my_free)),
                                         LIBSSH2_REALLOC_FUNC((*my_realloc)), void* abstract)
{
    // Must come before Resolved, which aborts when the library is not loaded. With nullptr here,
    // libssh2_init and this function are the only places where a missing library is reported
    // rather than fatal.
    if (!Library()) return nullptr;
    // Resolved only once some call has found the library. Because the static stays uninitialised
    // until then, a call that returned nullptr earlier does not stop a later lookup.
    static const auto function = Resolved<decltype(&libssh2_session_init_ex)>("libssh2_session_init_ex");
    // The allocator hooks and the abstract pointer are passed through unchanged. Null hooks leave
    // the library to choose its own allocator, as libssh2.h's session_init macro relies on.
    return function(my_alloc, my_free, my_realloc, abstract);
}

// Each line from here to the end expands to one forwarding definition through the macro above. The
// parameter lists must match libssh2.h exactly, because decltype(&name) in the macro and the
// declaration from the header would otherwise clash and fail to compile.
ZV_SSH2_FORWARD(int, libssh2_agent_connect, (LIBSSH2_AGENT * agent), (agent))
ZV_SSH2_FORWARD(int, libssh2_agent_disconnect, (LIBSSH2_AGENT * agent), (agent))
ZV_SSH2_FORWARD(void, libssh2_agent_free, (LIBSSH2_AGENT * agent), (agent))
ZV_SSH2_FORWARD(int, libssh2_agent_get_identity,
                (LIBSSH2_AGENT * agent, struct libssh2_agent_publickey** store, struct libssh2_agent_publickey* prev),
                (agent, store, prev))
ZV_SSH2_FORWARD(LIBSSH2_AGENT*, libssh2_agent_init, (LIBSSH2_SESSION * session), (session))
ZV_SSH2_FORWARD(int, libssh2_agent_list_identities, (LIBSSH2_AGENT * agent), (agent))
ZV_SSH2_FORWARD(int, libssh2_agent_userauth,
                (LIBSSH2_AGENT * agent, const char* username, struct libssh2_agent_publickey* identity),
                (agent, username, identity))
ZV_SSH2_FORWARD(LIBSSH2_CHANNEL*, libssh2_channel_direct_tcpip_ex,
                (LIBSSH2_SESSION * session, const char* host, int port, const char* shost, int sport),
                (session, host, port, shost, sport))
ZV_SSH2_FORWARD(int, libssh2_channel_eof, (LIBSSH2_CHANNEL * channel), (channel))
ZV_SSH2_FORWARD(int, libssh2_channel_free, (LIBSSH2_CHANNEL * channel), (channel))
ZV_SSH2_FORWARD(int, libssh2_channel_get_exit_status, (LIBSSH2_CHANNEL * channel), (channel))
ZV_SSH2_FORWARD(int, libssh2_channel_handle_extended_data2, (LIBSSH2_CHANNEL * channel, int ignore_mode),
                (channel, ignore_mode))
ZV_SSH2_FORWARD(LIBSSH2_CHANNEL*, libssh2_channel_open_ex,
                (LIBSSH2_SESSION * session, const char* channel_type, unsigned int channel_type_len,
                 unsigned int window_size, unsigned int packet_size, const char* message, unsigned int message_len),
                (session, channel_type, channel_type_len, window_size, packet_size, message, message_len))
ZV_SSH2_FORWARD(int, libssh2_channel_process_startup,
                (LIBSSH2_CHANNEL * channel, const char* request, unsigned int request_len, const char* message,
                 unsigned int message_len),
                (channel, request, request_len, message, message_len))
ZV_SSH2_FORWARD(ssize_t, libssh2_channel_read_ex, (LIBSSH2_CHANNEL * channel, int stream_id, char* buf, size_t buflen),
                (channel, stream_id, buf, buflen))
ZV_SSH2_FORWARD(int, libssh2_channel_receive_window_adjust2,
                (LIBSSH2_CHANNEL * channel, unsigned long adjustment, unsigned char force, unsigned int* storewindow),
                (channel, adjustment, force, storewindow))
ZV_SSH2_FORWARD(int, libssh2_channel_send_eof, (LIBSSH2_CHANNEL * channel), (channel))
ZV_SSH2_FORWARD(int, libssh2_channel_wait_closed, (LIBSSH2_CHANNEL * channel), (channel))
ZV_SSH2_FORWARD(int, libssh2_channel_wait_eof, (LIBSSH2_CHANNEL * channel), (channel))
ZV_SSH2_FORWARD(ssize_t, libssh2_channel_write_ex,
                (LIBSSH2_CHANNEL * channel, int stream_id, const char* buf, size_t buflen),
                (channel, stream_id, buf, buflen))
ZV_SSH2_FORWARD(const char*, libssh2_hostkey_hash, (LIBSSH2_SESSION * session, int hash_type), (session, hash_type))
ZV_SSH2_FORWARD(void, libssh2_keepalive_config, (LIBSSH2_SESSION * session, int want_reply, unsigned interval),
                (session, want_reply, interval))
ZV_SSH2_FORWARD(int, libssh2_keepalive_send, (LIBSSH2_SESSION * session, int* seconds_to_next),
                (session, seconds_to_next))
ZV_SSH2_FORWARD(int, libssh2_knownhost_addc,
                (LIBSSH2_KNOWNHOSTS * hosts, const char* host, const char* salt, const char* key, size_t keylen,
                 const char* comment, size_t commentlen, int typemask, struct libssh2_knownhost** store),
                (hosts, host, salt, key, keylen, comment, commentlen, typemask, store))
ZV_SSH2_FORWARD(int, libssh2_knownhost_checkp,
                (LIBSSH2_KNOWNHOSTS * hosts, const char* host, int port, const char* key, size_t keylen, int typemask,
                 struct libssh2_knownhost** knownhost),
                (hosts, host, port, key, keylen, typemask, knownhost))
ZV_SSH2_FORWARD(void, libssh2_knownhost_free, (LIBSSH2_KNOWNHOSTS * hosts), (hosts))
ZV_SSH2_FORWARD(LIBSSH2_KNOWNHOSTS*, libssh2_knownhost_init, (LIBSSH2_SESSION * session), (session))
ZV_SSH2_FORWARD(int, libssh2_knownhost_readline, (LIBSSH2_KNOWNHOSTS * hosts, const char* line, size_t len, int type),
                (hosts, line, len, type))
ZV_SSH2_FORWARD(int, libssh2_knownhost_writeline,
                (LIBSSH2_KNOWNHOSTS * hosts, struct libssh2_knownhost* known, char* buffer, size_t buflen,
                 size_t* outlen, int type),
                (hosts, known, buffer, buflen, outlen, type))
ZV_SSH2_FORWARD(LIBSSH2_CHANNEL*, libssh2_scp_recv2, (LIBSSH2_SESSION * session, const char* path, libssh2_struct_stat* sb),
                (session, path, sb))
ZV_SSH2_FORWARD(LIBSSH2_CHANNEL*, libssh2_scp_send64,
                (LIBSSH2_SESSION * session, const char* path, int mode, libssh2_int64_t size, time_t mtime,
                 time_t atime),
                (session, path, mode, size, mtime, atime))
ZV_SSH2_FORWARD(int, libssh2_session_banner_set, (LIBSSH2_SESSION * session, const char* banner), (session, banner))
ZV_SSH2_FORWARD(int, libssh2_session_block_directions, (LIBSSH2_SESSION * session), (session))
ZV_SSH2_FORWARD(int, libssh2_session_disconnect_ex,
                (LIBSSH2_SESSION * session, int reason, const char* description, const char* lang),
                (session, reason, description, lang))
ZV_SSH2_FORWARD(int, libssh2_session_flag, (LIBSSH2_SESSION * session, int flag, int value), (session, flag, value))
ZV_SSH2_FORWARD(int, libssh2_session_free, (LIBSSH2_SESSION * session), (session))
ZV_SSH2_FORWARD(int, libssh2_session_handshake, (LIBSSH2_SESSION * session, libssh2_socket_t sock), (session, sock))
ZV_SSH2_FORWARD(const char*, libssh2_session_hostkey, (LIBSSH2_SESSION * session, size_t* len, int* type),
                (session, len, type))
ZV_SSH2_FORWARD(int, libssh2_session_last_error,
                (LIBSSH2_SESSION * session, char** errmsg, int* errmsg_len, int want_buf),
                (session, errmsg, errmsg_len, want_buf))
ZV_SSH2_FORWARD(int, libssh2_session_method_pref, (LIBSSH2_SESSION * session, int method_type, const char* prefs),
                (session, method_type, prefs))
ZV_SSH2_FORWARD(const char*, libssh2_session_methods, (LIBSSH2_SESSION * session, int method_type),
                (session, method_type))
ZV_SSH2_FORWARD(void, libssh2_session_set_blocking, (LIBSSH2_SESSION * session, int blocking), (session, blocking))
ZV_SSH2_FORWARD(void, libssh2_session_set_timeout, (LIBSSH2_SESSION * session, long timeout), (session, timeout))
ZV_SSH2_FORWARD(int, libssh2_sftp_close_handle, (LIBSSH2_SFTP_HANDLE * handle), (handle))
ZV_SSH2_FORWARD(int, libssh2_sftp_fstat_ex, (LIBSSH2_SFTP_HANDLE * handle, LIBSSH2_SFTP_ATTRIBUTES* attrs, int setstat),
                (handle, attrs, setstat))
ZV_SSH2_FORWARD(LIBSSH2_SFTP*, libssh2_sftp_init, (LIBSSH2_SESSION * session), (session))
ZV_SSH2_FORWARD(LIBSSH2_SFTP_HANDLE*, libssh2_sftp_open_ex,
                (LIBSSH2_SFTP * sftp, const char* filename, unsigned int filename_len, unsigned long flags, long mode,
                 int open_type),
                (sftp, filename, filename_len, flags, mode, open_type))
ZV_SSH2_FORWARD(ssize_t, libssh2_sftp_read, (LIBSSH2_SFTP_HANDLE * handle, char* buffer, size_t buffer_maxlen),
                (handle, buffer, buffer_maxlen))
ZV_SSH2_FORWARD(int, libssh2_sftp_readdir_ex,
                (LIBSSH2_SFTP_HANDLE * handle, char* buffer, size_t buffer_maxlen, char* longentry,
                 size_t longentry_maxlen, LIBSSH2_SFTP_ATTRIBUTES* attrs),
                (handle, buffer, buffer_maxlen, longentry, longentry_maxlen, attrs))
ZV_SSH2_FORWARD(ssize_t, libssh2_sftp_write, (LIBSSH2_SFTP_HANDLE * handle, const char* buffer, size_t count),
                (handle, buffer, count))
ZV_SSH2_FORWARD(int, libssh2_sftp_shutdown, (LIBSSH2_SFTP * sftp), (sftp))
ZV_SSH2_FORWARD(int, libssh2_userauth_authenticated, (LIBSSH2_SESSION * session), (session))
ZV_SSH2_FORWARD(int, libssh2_userauth_keyboard_interactive_ex,
                (LIBSSH2_SESSION * session, const char* username, unsigned int username_len,
                 LIBSSH2_USERAUTH_KBDINT_RESPONSE_FUNC((*response_callback))),
                (session, username, username_len, response_callback))
ZV_SSH2_FORWARD(char*, libssh2_userauth_list, (LIBSSH2_SESSION * session, const char* username, unsigned int username_len),
                (session, username, username_len))
ZV_SSH2_FORWARD(int, libssh2_userauth_password_ex,
                (LIBSSH2_SESSION * session, const char* username, unsigned int username_len, const char* password,
                 unsigned int password_len, LIBSSH2_PASSWD_CHANGEREQ_FUNC((*passwd_change_cb))),
                (session, username, username_len, password, password_len, passwd_change_cb))
ZV_SSH2_FORWARD(int, libssh2_userauth_publickey_fromfile_ex,
                (LIBSSH2_SESSION * session, const char* username, unsigned int username_len, const char* publickey,
                 const char* privatekey, const char* passphrase),
                (session, username, username_len, publickey, privatekey, passphrase))

} // extern "C"
