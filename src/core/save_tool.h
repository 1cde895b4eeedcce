// The save-file tool: "+compress-save IN OUT" turns a save text into a save file (a 32-bit
// little-endian length and one zlib stream), "+decompress-save IN OUT" turns it back.
// Messages go to standard output; a failure writes nothing and ends the program with status 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Compresses in to out, with the length word first when with_size is set. The bytes written, or
// -1 (with a message) when anything fails; out is then left as it was.
long do_compress(const std::string &in, const std::string &out, bool with_size);
// Decompresses the save file in to out. The bytes of out, or -1 (with a message) when the file is
// too short, its length word is out of range or does not match, or the stream is damaged.
long do_decompress(const std::string &in, const std::string &out);

// Runs the tool when the arguments ask for it (the first "+compress-save" or "+decompress-save"
// followed by two more arguments) and returns the program's exit status; otherwise nothing.
std::optional<int> run_save_tool(const std::vector<std::string> &args);
