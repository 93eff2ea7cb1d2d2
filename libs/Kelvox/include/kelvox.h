#ifndef KELVOX_H
#define KELVOX_H
/* Kelvox: the evidence client library. It carries evidence and post-audit
 * files between the program and the operator's evidence server, sealed with
 * the customer's encryption key.
 *
 * Configuration, in "conf/" under the application directory given to
 * Cms_Init:
 *   wyznet.conf  url=, test_url=  the server: an https:// address, or a local
 *                folder (a "file:" URL or a path, relative to the application
 *                directory) that acts as the server's store.
 *   org.conf     timeout=, log_level=, log_dir=, verify_cert=, verify_host=
 *                and one line SENDERID=KEY per sender.
 *   evidence-ca.pem (optional) the only authority trusted for the server's
 *                certificate; without it the system's authorities are used.
 *
 * Strings are NUL-terminated code page 949 text. Texts returned by
 * Cms_ResCode and Cms_Response stay valid until the next call on the same
 * handle or Cms_Final. One handle belongs to one thread.
 *
 * Result codes of Cms_ResCode:
 *   "0000" done
 *   "1001" the sender ID is not registered at the server
 *   "1002" the file could not be opened with the sender's key (wrong key or damaged)
 *   "1003" the request is incomplete or names an unknown method or unusable name
 *   "1004" no file of that type is waiting
 *   "1005" the named file is not waiting at the server
 *   "1006" the server could not keep the file
 *   "1007" the server refused the request's proof of the key: the key is
 *          not the one registered for the sender (or the clock is far off)
 *   "9001" the server could not be reached (address, connection, certificate)
 *   "9002" the server's answer was not understood
 *   "9003" nothing was exchanged yet on this handle */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KELVOX_BUILD)
#define KELVOX_API __attribute__((visibility("default")))
#else
#define KELVOX_API
#endif

/* A handle (> 0) for the configuration of appDir; -1 when "conf/wyznet.conf"
 * or "conf/org.conf" cannot be read or names no usable server. Mode "test"
 * uses test_url=, any other url=. */
KELVOX_API int32_t Cms_Init(const char* appDir, const char* mode);
/* Starts a transaction of the sender: 1, or -1 for an unknown handle, -2
 * when org.conf holds no key for the sender. */
KELVOX_API int32_t Cms_Init_TX(int32_t handle, const char* senderId);
/* Sets a request value (WYZ_TXNAME, WYZ_METHOD, WYZ_FILE_TYPE, WYZ_FILE):
 * 1, or -1 for an unknown handle, -2 for an empty key. */
KELVOX_API int32_t Cms_Set(int32_t handle, const char* key, const char* value);
/* Seals the file at path with the sender's key as the request's data
 * (key "WYZ_FILE_DATA", encrypt 1): 1, or -1 unknown handle, -2 no
 * transaction, -3 file unreadable, -4 not asked to encrypt. */
KELVOX_API int32_t Cms_SetFile_Encrypt(int32_t handle, const char* key, const char* path, int32_t encrypt);
/* Opens the data of the last answer with the sender's key and writes it to
 * path: its size (>= 0), or -1 unknown handle, -2 no data, -3 it does not
 * open with the key, -4 the file cannot be written, -5 the server did not
 * take note that a downloaded file arrived (the file is removed again; the
 * server offers it once more). */
KELVOX_API int32_t Cms_SaveFile_Encrypt(int32_t handle, const char* key, const char* path, int32_t encrypt);
/* Performs the exchange: 1 when the server answered (whatever its code),
 * -1 unknown handle, -2 no transaction, -3 the server could not be reached
 * or its answer was not understood (the code says which). */
KELVOX_API int32_t Cms_TX(int32_t handle);
/* The code of the last exchange (see above); "" for an unknown handle. */
KELVOX_API const char* Cms_ResCode(int32_t handle);
/* A value of the last answer (WYZ_FILE); "" when absent. */
KELVOX_API const char* Cms_Response(int32_t handle, const char* key, int32_t index);
/* Releases the handle. */
KELVOX_API void Cms_Final(int32_t handle);

#ifdef __cplusplus
}
#endif

#endif
