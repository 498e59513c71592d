#pragma once
// Text-mode files as the content was made: lines end with CR LF on disk and
// with LF in memory. Binary files never go through these.
#include <cstdio>
#include <string>

// Opens a text stream that stdio reads and writes as usual (fgets, fscanf,
// fread, fprintf, feof, fclose ...).
// "r", "rt": the whole file is read at once and served with every CR LF turned
//            into LF (a lone CR stays); seeking works within that text.
// "w", "wt": every LF written reaches the file as CR LF; the text goes to a
//            temporary file beside the target that replaces it at fclose, so
//            the old file stays whole until then. fclose returns EOF when the
//            file could not be written; the target is then unchanged.
// "a", "at": appends, turning LF into CR LF.
// Modes with 'b' open the file unchanged with fopen. Any other mode gives null.
FILE* VEK_OpenTextFile(const char* path, const char* mode);

bool VEK_ReadTextFile(const std::string& path, std::string& out);           // CR LF -> LF
// The whole file opened as VEK_OpenTextFile does, in malloc'd bytes plus a
// terminating zero; null for a null path or mode, a file that does not open,
// or an empty one.
char* VEK_ReadFileAlloc(const char* path, const char* mode);
bool VEK_WriteTextFile(const std::string& path, const std::string& text);  // LF -> CR LF, atomic

std::string VEK_CrLfToLf(const std::string& text);
std::string VEK_LfToCrLf(const std::string& text);

// Definition-file lines: each read byte by byte up to a line feed or a byte of
// 255, handed to fn without its end. The file form reads until end of file
// (the line after the last line feed included, empty or not); the memory form
// stops at the end of the buffer.
template <typename Fn>
void VEK_ForEachDefinitionLine(FILE* f, Fn fn)
{
    std::string line;
    while (!std::feof(f)) {
        line.clear();
        for (;;) {
            int c = std::fgetc(f);
            if (c == EOF || c == '\n' || c == 255) break;
            line.push_back(static_cast<char>(c));
        }
        fn(line);
    }
}

template <typename Fn>
void VEK_ForEachDefinitionLine(const unsigned char* buffer, int length, Fn fn)
{
    std::string line;
    int pos = 0;
    while (pos < length) {
        line.clear();
        while (pos < length && buffer[pos] != '\n' && buffer[pos] != 255) line.push_back(static_cast<char>(buffer[pos++]));
        pos++;  // the ending byte, or one past the end
        fn(line);
    }
}
