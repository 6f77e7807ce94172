#include "platform/registry/Registry.h"

#include "platform/handles/HandleTable.h"
#include "platform/registry/Hive.h"
#include "platform/registry/ThreadErrorText.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <mutex>
#include <string_view>
#include <vector>

namespace mox::reg {
namespace {

using namespace hive;

// Splits a key path at backslashes and appends its names; empty names (a
// leading, trailing or doubled backslash) are skipped. Line breaks cannot be
// part of a key name in the hive file. False for a path that cannot be kept.
bool appendPath(Path& path, const char* subKey)
{
    if (!subKey)
        return true;
    std::string_view rest(subKey);
    if (rest.find_first_of("\r\n") != std::string_view::npos)
        return false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\\');
        std::string_view name = rest.substr(0, end);
        if (!name.empty())
            path.emplace_back(name);
        if (path.size() > kMaxDepth)
            return false;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return true;
}

bool startsWith(const Path& path, const Path& prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!sameName(path[i], prefix[i]))
            return false;
    return true;
}

const char* hiveName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    default:
        return nullptr;
    }
}

thread_local ThreadErrorText t_lastError; // see ThreadErrorText.h

LONG failWith(LONG code, std::string text)
{
    t_lastError = std::move(text);
    return code;
}

// The registry folder, or the reason why none can be named.
bool registryFolder(std::string& dir, std::string& error)
{
    if (const char* set = std::getenv("QUORIN_REGISTRY"); set && *set) {
        dir = set;
        return true;
    }
    if (auto config = sys::absoluteEnvironmentPath("XDG_CONFIG_HOME")) {
        dir = *config + "/quorin/registry";
        return true;
    }
    // Never a shared folder: without a home the registry is unusable.
    std::optional<std::string> home = sys::homeFolder(&error);
    if (!home) {
        error = "no registry folder (QUORIN_REGISTRY and XDG_CONFIG_HOME are unset): " + error;
        return false;
    }
    dir = *home + "/.config/quorin/registry";
    return true;
}

// The hive's file; false (with the reason kept for regLastErrorText) when no
// registry folder can be named.
bool hiveFile(HKEY root, std::string& file)
{
    std::string dir, error;
    if (!registryFolder(dir, error)) {
        t_lastError = error;
        return false;
    }
    file = dir + '/' + hiveName(root) + ".reg";
    return true;
}

// Files of the registry that another user owns, or that group or others may
// write, are never read: whoever can change a hive chooses the modules that
// this user's programs load.
bool checkOwnFile(int fd, const std::string& file, std::string& error)
{
    return sys::checkOwnRegularFile(fd, file, ::geteuid(), true, &error);
}

bool readAll(int fd, std::string& out)
{
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, std::size_t(n));
    }
}

// Reads a hive's text; a missing file is an empty text.
LONG readHiveText(HKEY root, std::string& file, std::string& text)
{
    if (!hiveFile(root, file))
        return ERROR_BADDB;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ERROR_SUCCESS;
        if (errno == ELOOP)
            return failWith(ERROR_BADDB, file + ": is a symbolic link; refused");
        return failWith(ERROR_BADDB, file + ": cannot be read: " + std::strerror(errno));
    }
    if (std::string error; !checkOwnFile(fd, file, error)) {
        ::close(fd);
        return failWith(ERROR_BADDB, error);
    }
    bool ok = readAll(fd, text);
    int readErrno = errno;
    ::close(fd);
    if (!ok)
        return failWith(ERROR_BADDB, file + ": cannot be read: " + std::strerror(readErrno));
    return ERROR_SUCCESS;
}

LONG parseHiveText(HKEY root, const std::string& file, const std::string& text, Key& out)
{
    int line = 0;
    std::string error;
    if (!parseHive(text, hiveName(root), out, line, error))
        return failWith(ERROR_BADDB, file + ":" + std::to_string(line) + ": " + error);
    return ERROR_SUCCESS;
}

// Reads and parses a hive; a missing file is an empty hive.
LONG loadHive(HKEY root, Key& out)
{
    std::string file, text;
    if (LONG rc = readHiveText(root, file, text))
        return rc;
    return parseHiveText(root, file, text, out);
}

// The last hive parsed per root, with the file and the text it came from. A
// program asks for many values one after another, and every ask must see a
// change another process made: the file is read on every ask, and its text
// is parsed again only when it differs from the kept one.
struct ParsedHive {
    std::string file;
    std::string text;
    std::shared_ptr<const Key> key;
};
ParsedHive g_parsed[3]; // guarded by g_mutex, as every reader is

ParsedHive& parsedHiveOf(HKEY root)
{
    return g_parsed[root == HKEY_CLASSES_ROOT ? 0 : root == HKEY_CURRENT_USER ? 1 : 2];
}

// A hive for reading: the kept one when the file's text is unchanged.
LONG loadHiveForReading(HKEY root, std::shared_ptr<const Key>& out)
{
    ParsedHive& parsed = parsedHiveOf(root);
    std::string file, text;
    if (LONG rc = readHiveText(root, file, text))
        return rc;
    if (parsed.key && parsed.file == file && parsed.text == text) {
        out = parsed.key;
        return ERROR_SUCCESS;
    }
    auto key = std::make_shared<Key>();
    if (LONG rc = parseHiveText(root, file, text, *key))
        return rc;
    parsed = ParsedHive{std::move(file), std::move(text), key};
    out = std::move(key);
    return ERROR_SUCCESS;
}

// Replaces the hive as a whole, so a reader sees either the old or the new
// file, never a part.
LONG storeHive(HKEY root, const Key& key)
{
    std::string file;
    if (!hiveFile(root, file))
        return ERROR_CANTWRITE;
    sys::ReplaceFileError error;
    // A new hive is never writable by others, whatever the umask.
    if (!sys::replaceFile(file, serialize(key, hiveName(root)), &error, 0, 0644))
        return failWith(ERROR_CANTWRITE, file + ": cannot be written: " + std::strerror(error.code));
    return ERROR_SUCCESS;
}

// Holds the advisory lock of one hive while it lives.
class HiveLock {
public:
    explicit HiveLock(HKEY root)
    {
        std::string file;
        if (!hiveFile(root, file)) {
            error_ = t_lastError;
            return;
        }
        // The folder is made private to the user (mode 0700).
        if (!sys::createFolders(file.substr(0, file.rfind('/')), &error_))
            return;
        file += ".lock";
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd_ < 0) {
            error_ = file + ": cannot be created: " + std::strerror(errno);
            return;
        }
        // A lock file of another user could be held by them for ever.
        if (!checkOwnFile(fd_, file, error_)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = file + ": cannot be locked: " + std::strerror(errno);
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~HiveLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// Applies change(root key, changed flag) to the hive as it is on disk now and
// stores the result when the change reports one. A hive that cannot be parsed
// is never written.
template <class Change>
LONG modifyHive(HKEY root, Change&& change)
{
    HiveLock lock(root);
    if (!lock.locked())
        return failWith(ERROR_CANTWRITE, lock.error());
    Key key;
    if (LONG rc = loadHive(root, key))
        return rc;
    bool changed = false;
    if (LONG rc = change(key, changed))
        return rc;
    return changed ? storeHive(root, key) : ERROR_SUCCESS;
}

struct OpenKey {
    HKEY root = 0;
    Path path;
    REGSAM access = 0;
    bool deleted = false; // deleted through another handle of this process
};

std::mutex g_mutex;
HandleTable<OpenKey> g_handles;

// Resolves a handle into what it names, checking that it grants `need`.
LONG resolve(HKEY handle, REGSAM need, OpenKey& out)
{
    if (hiveName(handle)) {
        out = OpenKey{handle, {}, KEY_ALL_ACCESS, false};
        return ERROR_SUCCESS;
    }
    const OpenKey* key = g_handles.get(handle);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if ((key->access & need) != need)
        return ERROR_ACCESS_DENIED;
    if (key->deleted)
        return ERROR_FILE_NOT_FOUND;
    out = *key;
    return ERROR_SUCCESS;
}

HKEY addHandle(HKEY root, Path path, REGSAM access)
{
    return g_handles.add(new OpenKey{root, std::move(path), access, false});
}

void markDeleted(HKEY root, const Path& path)
{
    g_handles.forEach([&](Handle32, OpenKey* key) {
        if (key->root == root && startsWith(key->path, path))
            key->deleted = true;
    });
}

// Loads the hive of `ref` for reading and finds its key (plus subKey) in it.
LONG loadKey(const OpenKey& ref, std::shared_ptr<const Key>& hive, const Key*& key)
{
    if (LONG rc = loadHiveForReading(ref.root, hive))
        return rc;
    key = findKey(*hive, ref.path);
    return key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// The key an open handle names, checked for the access a reader needs.
LONG loadKey(HKEY handle, REGSAM need, std::shared_ptr<const Key>& hive, const Key*& key)
{
    OpenKey ref;
    if (LONG rc = resolve(handle, need, ref))
        return rc;
    return loadKey(ref, hive, key);
}

DWORD dataSizeOf(const Value& v) { return v.type == REG_DWORD ? 4 : DWORD(v.text.size() + 1); }

LONG copyData(const Value& v, DWORD* type, unsigned char* data, DWORD* dataSize)
{
    if (type)
        *type = v.type;
    DWORD need = dataSizeOf(v);
    if (data && *dataSize < need) {
        *dataSize = need;
        return ERROR_MORE_DATA;
    }
    if (data) {
        if (v.type == REG_DWORD)
            std::memcpy(data, &v.number, 4);
        else
            std::memcpy(data, v.text.c_str(), need);
    }
    if (dataSize)
        *dataSize = need;
    return ERROR_SUCCESS;
}

LONG copyName(const std::string& from, char* name, DWORD* nameSize)
{
    DWORD need = DWORD(from.size() + 1);
    if (*nameSize < need) {
        *nameSize = need;
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, from.c_str(), need);
    *nameSize = need - 1;
    return ERROR_SUCCESS;
}

} // namespace

std::string registryDirectory()
{
    std::string dir, error;
    return registryFolder(dir, error) ? dir : std::string();
}

std::string regLastErrorText() { return t_lastError; }

LONG regOpenKey(HKEY key, const char* subKey, REGSAM access, HKEY* result)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    OpenKey ref;
    if (LONG rc = resolve(key, 0, ref))
        return rc;
    if (!appendPath(ref.path, subKey))
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const Key> hive;
    const Key* found = nullptr;
    if (LONG rc = loadKey(ref, hive, found))
        return rc;
    *result = addHandle(ref.root, std::move(ref.path), access);
    return ERROR_SUCCESS;
}

LONG regCreateKey(HKEY key, const char* subKey, REGSAM access, HKEY* result, bool* created)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    if (created)
        *created = false;
    OpenKey ref;
    if (LONG rc = resolve(key, 0, ref))
        return rc;
    Path path = ref.path;
    if (!appendPath(path, subKey))
        return ERROR_INVALID_PARAMETER;
    if (path.size() > ref.path.size() && (ref.access & KEY_CREATE_SUB_KEY) == 0)
        return ERROR_ACCESS_DENIED;

    // A key that exists already is opened without taking the lock or writing.
    std::shared_ptr<const Key> hive;
    if (LONG rc = loadHiveForReading(ref.root, hive))
        return rc;
    bool isNew = false;
    if (!findKey(*hive, path)) {
        LONG rc = modifyHive(ref.root, [&](Key& root, bool& changed) {
            Key* at = findKey(root, ref.path);
            if (!at)
                return ERROR_FILE_NOT_FOUND; // the key of the handle is gone
            for (std::size_t i = ref.path.size(); i < path.size(); ++i) {
                std::size_t sub = findSub(*at, path[i]);
                isNew = sub == at->subKeys.size();
                if (isNew) {
                    at->subKeys.push_back(std::make_unique<Key>());
                    at->subKeys.back()->name = path[i];
                    changed = true;
                }
                at = at->subKeys[sub].get();
            }
            return ERROR_SUCCESS;
        });
        if (rc)
            return rc;
    }
    if (created)
        *created = isNew;
    *result = addHandle(ref.root, std::move(path), access);
    return ERROR_SUCCESS;
}

LONG regCloseKey(HKEY key)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    if (hiveName(key))
        return ERROR_SUCCESS; // the roots are never closed
    OpenKey* open = g_handles.get(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    g_handles.remove(key);
    delete open;
    return ERROR_SUCCESS;
}

LONG regQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    std::shared_ptr<const Key> hive;
    const Key* found = nullptr;
    if (LONG rc = loadKey(key, KEY_QUERY_VALUE, hive, found))
        return rc;
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    for (const auto& sub : found->subKeys)
        longestKey = std::max(longestKey, DWORD(sub->name.size()));
    for (const Value& v : found->values) {
        longestName = std::max(longestName, DWORD(v.name.size()));
        longestData = std::max(longestData, v.type == REG_DWORD ? DWORD(4) : DWORD(v.text.size()));
    }
    if (subKeys)
        *subKeys = DWORD(found->subKeys.size());
    if (maxSubKeyLen)
        *maxSubKeyLen = longestKey;
    if (values)
        *values = DWORD(found->values.size());
    if (maxValueNameLen)
        *maxValueNameLen = longestName;
    if (maxValueLen)
        *maxValueLen = longestData;
    return ERROR_SUCCESS;
}

LONG regEnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const Key> hive;
    const Key* found = nullptr;
    if (LONG rc = loadKey(key, KEY_ENUMERATE_SUB_KEYS, hive, found))
        return rc;
    if (index >= found->subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    return copyName(found->subKeys[index]->name, name, nameSize);
}

LONG regEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, unsigned char* data, DWORD* dataSize)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const Key> hive;
    const Key* found = nullptr;
    if (LONG rc = loadKey(key, KEY_QUERY_VALUE, hive, found))
        return rc;
    if (index >= found->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = found->values[index];
    if (LONG rc = copyName(v.name, name, nameSize))
        return rc;
    return copyData(v, type, data, dataSize);
}

LONG regQueryValue(HKEY key, const char* name, DWORD* type, unsigned char* data, DWORD* dataSize)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const Key> hive;
    const Key* found = nullptr;
    if (LONG rc = loadKey(key, KEY_QUERY_VALUE, hive, found))
        return rc;
    const Value* v = findValue(*found, name ? name : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    return copyData(*v, type, data, dataSize);
}

LONG regSetValue(HKEY key, const char* name, DWORD type, const unsigned char* data, DWORD dataSize)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    Value v;
    v.name = name ? name : "";
    v.type = type;
    if (type == REG_SZ) {
        if (!data && dataSize != 0)
            return ERROR_INVALID_PARAMETER;
        if (data)
            v.text.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), dataSize));
    } else if (type == REG_DWORD) {
        // The first four bytes; a longer block is accepted as the platform's callers size it generously.
        if (!data || dataSize < 4)
            return ERROR_INVALID_PARAMETER;
        std::memcpy(&v.number, data, 4);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey ref;
    if (LONG rc = resolve(key, KEY_SET_VALUE, ref))
        return rc;
    // A value that holds this already is left alone, without taking the
    // hive's lock: writing it would store the same hive again.
    {
        std::shared_ptr<const Key> hive;
        const Key* at = nullptr;
        if (loadKey(ref, hive, at) == ERROR_SUCCESS)
            if (const Value* old = findValue(*at, v.name);
                old && old->type == v.type && old->text == v.text && old->number == v.number)
                return ERROR_SUCCESS;
        t_lastError.clear();
    }
    return modifyHive(ref.root, [&](Key& root, bool& changed) {
        Key* at = findKey(root, ref.path);
        if (!at)
            return ERROR_FILE_NOT_FOUND;
        Value* old = findValue(*at, v.name);
        if (!old) {
            at->values.push_back(v);
            changed = true;
        } else if (old->type != v.type || old->text != v.text || old->number != v.number) {
            old->type = v.type; // the name keeps the case it was created with
            old->text = v.text;
            old->number = v.number;
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

LONG regDeleteValue(HKEY key, const char* name)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    OpenKey ref;
    if (LONG rc = resolve(key, KEY_SET_VALUE, ref))
        return rc;
    std::string_view wanted = name ? name : "";
    return modifyHive(ref.root, [&](Key& root, bool& changed) {
        Key* at = findKey(root, ref.path);
        if (!at)
            return ERROR_FILE_NOT_FOUND;
        for (auto it = at->values.begin(); it != at->values.end(); ++it) {
            if (sameName(it->name, wanted)) {
                at->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {

// Removes the key at path (with its whole tree when `tree`).
LONG deleteKeyAt(const OpenKey& ref, const Path& path, bool tree)
{
    if (path.empty())
        return ERROR_ACCESS_DENIED; // a hive's root cannot be deleted
    LONG rc = modifyHive(ref.root, [&](Key& root, bool& changed) {
        if (!findKey(root, ref.path))
            return ERROR_FILE_NOT_FOUND;
        Key* parent = findKey(root, path, path.size() - 1);
        std::size_t at = parent ? findSub(*parent, path.back()) : 0;
        if (!parent || at == parent->subKeys.size())
            return ERROR_FILE_NOT_FOUND;
        if (!tree && !parent->subKeys[at]->subKeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->subKeys.erase(parent->subKeys.begin() + std::ptrdiff_t(at));
        changed = true;
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS)
        markDeleted(ref.root, path);
    return rc;
}

} // namespace

LONG regDeleteKey(HKEY key, const char* subKey)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    OpenKey ref;
    if (LONG rc = resolve(key, KEY_CREATE_SUB_KEY, ref))
        return rc;
    Path path = ref.path;
    if (!appendPath(path, subKey))
        return ERROR_INVALID_PARAMETER;
    return deleteKeyAt(ref, path, false);
}

bool regKeyExists(HKEY root, const std::string& path)
{
    HKEY k = 0;
    if (regOpenKey(root, path.c_str(), KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    regCloseKey(k);
    return true;
}

bool regDeleteTree(HKEY root, const std::string& path)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    OpenKey ref;
    if (resolve(root, KEY_CREATE_SUB_KEY, ref))
        return false;
    Path full = ref.path;
    if (!appendPath(full, path.c_str()) || full.size() == ref.path.size())
        return false; // the key of the handle itself is not deleted this way
    return deleteKeyAt(ref, full, true) == ERROR_SUCCESS;
}

namespace {

// Reads a whole value below root\path.
bool readValue(HKEY root, const std::string& path, const std::string& name, DWORD wantedType, std::string& text,
               DWORD& number)
{
    std::lock_guard guard(g_mutex);
    t_lastError.clear();
    OpenKey ref;
    if (resolve(root, KEY_QUERY_VALUE, ref) || !appendPath(ref.path, path.c_str()))
        return false;
    std::shared_ptr<const Key> hive;
    const Key* found = nullptr;
    if (loadKey(ref, hive, found))
        return false;
    const Value* v = findValue(*found, name);
    if (!v || v->type != wantedType)
        return false;
    text = v->text;
    number = v->number;
    return true;
}

bool writeValue(HKEY root, const std::string& path, const std::string& name, DWORD type, const unsigned char* data,
                DWORD size)
{
    HKEY key = 0;
    if (regCreateKey(root, path.c_str(), KEY_WRITE, &key))
        return false;
    bool ok = regSetValue(key, name.c_str(), type, data, size) == ERROR_SUCCESS;
    regCloseKey(key);
    return ok;
}

} // namespace

bool regGetString(HKEY root, const std::string& path, const std::string& name, std::string& out)
{
    DWORD unused = 0;
    return readValue(root, path, name, REG_SZ, out, unused);
}

bool regGetDword(HKEY root, const std::string& path, const std::string& name, DWORD& out)
{
    std::string unused;
    return readValue(root, path, name, REG_DWORD, unused, out);
}

bool regSetString(HKEY root, const std::string& path, const std::string& name, const std::string& value)
{
    return writeValue(root, path, name, REG_SZ, reinterpret_cast<const unsigned char*>(value.c_str()),
                      DWORD(value.size() + 1));
}

bool regSetDword(HKEY root, const std::string& path, const std::string& name, DWORD value)
{
    return writeValue(root, path, name, REG_DWORD, reinterpret_cast<const unsigned char*>(&value), 4);
}

} // namespace mox::reg
