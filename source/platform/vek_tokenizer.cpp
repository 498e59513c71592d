#include "vek_tokenizer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

char** VEK_STRING_TABLE = nullptr;
int32_t VEK_STRING_TABLE_LAST = -1;

namespace {

// One token found by the scanner: where its bytes start and how many to keep.
struct Run {
    size_t start;
    size_t length;
};

// Walks the line and its terminating NUL, calling emit for every token.
// dropBeforeLineFeed: the definition-file rule (the line feed ends a token and
// takes the byte before it); the string table treats the line feed as text.
template <typename Emit>
void ScanTokens(const char* line, bool dropBeforeLineFeed, Emit emit) {
    bool quoted = false;
    size_t runStart = 0;
    size_t runLength = 0;
    for (size_t i = 0;; ++i) {
        const char c = line[i];
        bool ends = false;
        if (c == '\0') {
            ends = true;
        } else if (c == '"') {
            ends = true;
            quoted = !quoted;
        } else if (c == '\n' && dropBeforeLineFeed) {
            ends = true;  // the quote flag stays as it is
        } else if (!quoted && (c == ',' || c == ' ')) {
            ends = true;
        }
        if (ends) {
            if (runLength > 0) {
                size_t keep = runLength;
                if (c == '\n' && dropBeforeLineFeed)
                    keep -= 1;
                emit(Run{runStart, keep});
            }
            runLength = 0;
            if (c == '\0')
                break;
        } else {
            if (runLength == 0)
                runStart = i;
            ++runLength;
        }
    }
}

size_t CountTokens(const char* line, bool dropBeforeLineFeed) {
    size_t n = 0;
    ScanTokens(line, dropBeforeLineFeed, [&](const Run&) { ++n; });
    return n;
}

// A zero-filled block; never null for a zero size, so that every result array
// can be freed alike.
void* ZeroBlock(size_t bytes) {
    void* p = malloc(bytes ? bytes : 1);
    if (p)
        memset(p, 0, bytes ? bytes : 1);
    return p;
}

char* CopyRun(const char* line, const Run& r) {
    char* t = static_cast<char*>(ZeroBlock(r.length + 1));
    if (t && r.length)
        memcpy(t, line + r.start, r.length);
    return t;
}

// Fills a pointer array (and optionally offsets) of exactly count entries.
int32_t Tokenize(const char* line, bool dropBeforeLineFeed, char*** outTokens, int32_t** outOffsets) {
    const size_t count = CountTokens(line, dropBeforeLineFeed);
    // The array holds count pointers; a pointer is 8 bytes on a 64-bit build.
    char** tokens = static_cast<char**>(ZeroBlock(count * sizeof(char*)));
    int32_t* offsets = nullptr;
    if (outOffsets)
        offsets = static_cast<int32_t*>(ZeroBlock(count * sizeof(int32_t)));
    size_t k = 0;
    ScanTokens(line, dropBeforeLineFeed, [&](const Run& r) {
        if (k >= count)
            return;
        if (tokens)
            tokens[k] = CopyRun(line, r);
        if (offsets)
            offsets[k] = static_cast<int32_t>(r.start);
        ++k;
    });
    *outTokens = tokens;
    if (outOffsets)
        *outOffsets = offsets;
    return static_cast<int32_t>(count);
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace

int32_t VEK_TokenizeLine(const char* line, char*** tokens) {
    if (!line || !tokens)
        return 0;
    return Tokenize(line, true, tokens, nullptr);
}

int32_t VEK_TokenizeLineWithOffsets(const char* line, VEK_TokenList* list) {
    if (!line || !list)
        return 0;
    list->count = Tokenize(line, true, &list->tokens, &list->offsets);
    return list->count;
}

void VEK_FreeTokenList(VEK_TokenList* list) {
    if (!list)
        return;
    if (list->offsets) {
        free(list->offsets);
        list->offsets = nullptr;
    }
    if (list->tokens) {
        for (int32_t i = 0; i < list->count; ++i) {
            free(list->tokens[i]);
            list->tokens[i] = nullptr;
        }
        free(list->tokens);
        list->tokens = nullptr;
    }
}

int32_t VEK_SplitIntoStringTable(const char* text) {
    if (!text)
        return -1;
    char** table = nullptr;
    const int32_t count = Tokenize(text, false, &table, nullptr);
    VEK_STRING_TABLE = table;
    VEK_STRING_TABLE_LAST = count - 1;
    return VEK_STRING_TABLE_LAST;
}

const char* VEK_GetStringTableEntry(int32_t index) {
    if (!VEK_STRING_TABLE || index < 1 || index > VEK_STRING_TABLE_LAST + 1)
        return "";
    const char* s = VEK_STRING_TABLE[index - 1];
    return s ? s : "";
}

void VEK_FreeStringTable() {
    if (VEK_STRING_TABLE) {
        for (int32_t i = 0; i <= VEK_STRING_TABLE_LAST; ++i)
            free(VEK_STRING_TABLE[i]);
        free(VEK_STRING_TABLE);
    }
    VEK_STRING_TABLE = nullptr;
    VEK_STRING_TABLE_LAST = -1;
}

bool VEK_GetFileBaseName(const char* path, char* out) {
    if (!out)
        return false;
    out[0] = '\0';
    if (!path)
        return false;
    const size_t len = strlen(path);
    if (len == 0)
        return true;
    if (len == 1)
        return false;
    // Scan back to the last separator; only a '.' after it ends the name, so a
    // dot in a folder name never cuts into the file name.
    size_t start = 0;
    size_t end = len;
    bool haveDot = false;
    for (size_t i = len; i-- > 0;) {
        if (IsPathSeparator(path[i])) {
            start = i + 1;
            break;
        }
        if (path[i] == '.' && !haveDot) {
            haveDot = true;
            end = i;
        }
    }
    memcpy(out, path + start, end - start);
    out[end - start] = '\0';
    return true;
}

bool VEK_GetFileDirectory(const char* path, char* out) {
    if (!out)
        return false;
    out[0] = '\0';
    if (!path)
        return false;
    const size_t len = strlen(path);
    if (len < 2)
        return false;
    if (IsPathSeparator(path[len - 1])) {
        memcpy(out, path, len + 1);
        return true;
    }
    for (size_t i = len - 2; i >= 1; --i) {
        if (IsPathSeparator(path[i])) {
            memcpy(out, path, i + 1);
            out[i + 1] = '\0';
            return true;
        }
    }
    return false;
}

bool VEK_SplitFileExtension(const char* path, char* name, char* ext) {
    if (name)
        name[0] = '\0';
    if (ext)
        ext[0] = '\0';
    if (!path || !name || !ext)
        return false;
    const size_t len = strlen(path);
    if (len == 0)
        return true;
    if (len == 1)
        return false;
    const char* dot = strrchr(path, '.');
    if (!dot) {
        memcpy(name, path, len + 1);
        return true;
    }
    const size_t n = static_cast<size_t>(dot - path);
    memcpy(name, path, n);
    name[n] = '\0';
    memcpy(ext, dot, len - n + 1);
    return true;
}

const char* VEK_GetFileNamePointer(const char* path) {
    if (!path)
        return path;
    const size_t len = strlen(path);
    for (size_t i = len; i-- > 1;) {
        if (path[i] == '/' || path[i] == ':')
            return path + i + 1;
    }
    return path;
}

void VEK_ReverseString(char* text) {
    if (!text)
        return;
    size_t len = strlen(text);
    if (len < 2)
        return;
    for (size_t i = 0, j = len - 1; i < j; ++i, --j) {
        char t = text[i];
        text[i] = text[j];
        text[j] = t;
    }
}

namespace {

std::string PrintFloat(const char* format, int precision, float value) {
    int n = precision < 0 ? snprintf(nullptr, 0, format, static_cast<double>(value))
                          : snprintf(nullptr, 0, format, precision, static_cast<double>(value));
    if (n < 0)
        return std::string();
    std::string s(static_cast<size_t>(n) + 1, '\0');
    if (precision < 0)
        snprintf(&s[0], s.size(), format, static_cast<double>(value));
    else
        snprintf(&s[0], s.size(), format, precision, static_cast<double>(value));
    s.resize(static_cast<size_t>(n));
    return s;
}

}  // namespace

void VEK_FormatFloat(char* out, float value, int32_t decimals) {
    if (!out)
        return;
    if (decimals < 1) {
        const std::string s = PrintFloat("%f", -1, value);
        memcpy(out, s.c_str(), s.size() + 1);
        return;
    }
    // A float has at most 149 significant places after the point and 39 before
    // it, so beyond 512 places every further digit is a zero that the
    // trimming below removes anyway: the cap changes no result.
    const int precision = decimals > 512 ? 512 : decimals;
    const std::string text = PrintFloat("%.*f", precision, value);
    if (text.empty())
        return;
    const size_t k = std::min(text.size() - 1, static_cast<size_t>(decimals));
    if (text.find_first_of(".,") >= k)
        return;
    size_t pos = k;
    while (text[pos] == '0')
        --pos;  // stops at the point at the latest
    const size_t keep = (text[pos] == '.' || text[pos] == ',') ? pos : pos + 1;
    memcpy(out, text.data(), keep);
    out[keep] = '\0';
}

void VEK_SortStringRange(char** strings, int32_t first, int32_t end) {
    if (!strings || first < 0 || first + 1 >= end)
        return;
    for (int32_t i = first; i < end; ++i) {
        for (int32_t j = i + 1; j < end; ++j) {
            if (strcmp(strings[j], strings[i]) < 0) {
                char* t = strings[i];
                strings[i] = strings[j];
                strings[j] = t;
            }
        }
    }
}

void VEK_SortStrings(char** strings, int32_t count) { VEK_SortStringRange(strings, 0, count); }
