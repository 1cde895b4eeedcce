// The data source: every data file comes from one zlib-compressed "QVA2" archive
// (in memory, appended to the executable, or a *.qva file) or from the data folder.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tav::util {

class QVA {
public:
	// One archive entry. The decompressed bytes are shared by every stream of
	// the entry that is open at once, and freed when the last one is closed.
	struct Info {
		int offset = 0; // of the compressed data, from the start of the archive
		int compressed_size = 0;
		int uncompressed_size = 0;
		int use_count = 0;
		std::unique_ptr<unsigned char[]> data;
	};

	// An archive held in memory; the bytes must outlive the object.
	QVA(unsigned char *data, int size);
	// The archive appended to an executable (archive, 32-bit little-endian byte
	// count, then tav::sprock::qva_extra_bytes_after_exe_data more bytes).
	explicit QVA(std::string exe_path);
	// The first *.qva of the working directory, else the data folder; throws, naming both
	// places, when neither is there.
	QVA();
	~QVA();

	QVA(const QVA &) = delete;
	QVA &operator=(const QVA &) = delete;

	// A standalone archive file, reporting exactly why it does not load.
	static std::unique_ptr<QVA> load_file(const std::string &path);

	// A stream over the named file, or with whole the file's bytes as a block
	// of its own (cast to SDL_RWops*, released with delete[]); null when the
	// file is missing or cannot be read or decompressed.
	SDL_RWops *open(std::string name, int *size = nullptr, bool whole = false);
	// Closes a stream from open and releases its data.
	void close(SDL_RWops *file);
	// Releases the data behind a stream from open that the caller closed itself.
	void free_data(SDL_RWops *file);

	// True when the archive has an entry of that name (never in folder mode).
	bool exists(std::string name);
	// Archive: the entry names in byte order. Folder: every file under the data folder.
	std::vector<std::string> get_all_filenames();

	bool is_folder_mode() const { return folder_mode; }
	// Why the *.qva found in the working directory was not used (it names the file), "" when
	// none was found or it loaded.
	const std::string &get_archive_problem() const { return archive_problem; }
	bool is_exe_mode() const { return exe_mode; }

	// The folder that folder mode reads from: "data/" in the working directory
	// when tav::sprock::use_cwd is set, else beside the executable.
	static std::string data_folder();

private:
	struct File_Tag {};
	QVA(File_Tag, SDL_RWops *file);

	// Reads the header and the info section of the archive at base_offset; the
	// archive ends at archive_end (the trailer of an appended archive, or the
	// end of the stream).
	void load(int64_t base_offset, int64_t archive_end);
	SDL_RWops *open_from_archive(const std::string &name, int *size, bool whole);
	SDL_RWops *open_from_folder(const std::string &name, int *size, bool whole);
	void release_entry(Info &info);
	void list_folder(const std::string &path, const std::string &root, std::vector<std::string> &names);

	SDL_RWops *archive = nullptr;
	int64_t base_offset = 0;
	bool folder_mode = false;
	bool exe_mode = false;
	std::string archive_problem;
	std::map<std::string, Info> entries;
	std::map<SDL_RWops *, std::string> open_archive_streams;
	std::map<SDL_RWops *, std::unique_ptr<unsigned char[]>> open_folder_streams;
};

} // namespace tav::util

namespace tav::sprock {
// Why the game's data archive could not be used, naming it ("" when the data was found): the
// data folder may still hold the data, so this is for the message of a start that lacks it.
std::string data_source_problem();
} // namespace tav::sprock
