// The save-file tool: compressing and decompressing save files with every size checked.
#include "core/save_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "velk/save.h"

namespace {

// The largest save text the game writes or reads, and the largest file that can hold it.
const size_t max_text = velk::max_save_text_size;
const size_t max_file = 4 + compressBound(static_cast<uLong>(velk::max_save_text_size));

// The whole file, or nothing (with the tool's message) when it cannot be opened, is not a plain
// file, is larger than limit or cannot be read.
std::optional<std::vector<unsigned char>> read_input(const std::string &path, size_t limit)
{
	int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		std::printf("Can't open %s!\n", path.c_str());
		return std::nullopt;
	}
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<unsigned long long>(info.st_size) > limit) {
		std::printf("Size is wrong!\n");
		::close(fd);
		return std::nullopt;
	}
	std::vector<unsigned char> bytes(static_cast<size_t>(info.st_size));
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			break;
		}
		done += static_cast<size_t>(n);
	}
	::close(fd);
	if (done != bytes.size()) {
		std::printf("Read failed!\n");
		return std::nullopt;
	}
	return bytes;
}

// Writes the bytes to "<path>.tmp", flushes and renames it over path; false (with the tool's
// message) when any step fails, leaving path as it was.
bool write_output(const std::string &path, const std::vector<unsigned char> &bytes)
{
	const std::string temporary = path + ".tmp";
	int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0) {
		std::printf("Can't open %s!\n", path.c_str());
		return false;
	}
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			break;
		}
		done += static_cast<size_t>(n);
	}
	bool ok = done == bytes.size() && ::fsync(fd) == 0;
	ok = ::close(fd) == 0 && ok;
	if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
		std::printf("Write failed!\n");
		::unlink(temporary.c_str());
		return false;
	}
	return true;
}

// True when out names the input file itself (writing it would destroy the input).
bool same_file(const std::string &in, const std::string &out)
{
	struct stat a, b;
	if (in == out) {
		return true;
	}
	return stat(in.c_str(), &a) == 0 && stat(out.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void put_le32(std::vector<unsigned char> &bytes, uint32_t value)
{
	for (int i = 0; i < 4; i++) {
		bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
	}
}

uint32_t get_le32(const unsigned char *bytes)
{
	return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
		static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

long do_compress(const std::string &in, const std::string &out, bool with_size)
{
	if (same_file(in, out)) {
		std::printf("Input and output are the same file!\n");
		return -1;
	}
	auto text = read_input(in, max_text);
	if (!text) {
		return -1;
	}
	std::vector<unsigned char> file;
	if (with_size) {
		put_le32(file, static_cast<uint32_t>(text->size()));
	}
	uLongf packed_size = compressBound(static_cast<uLong>(text->size()));
	size_t header = file.size();
	file.resize(header + packed_size);
	if (compress(file.data() + header, &packed_size, text->data(), static_cast<uLong>(text->size())) != Z_OK) {
		std::printf("Error compressing!\n");
		return -1;
	}
	file.resize(header + packed_size);
	if (!write_output(out, file)) {
		return -1;
	}
	return static_cast<long>(file.size());
}

long do_decompress(const std::string &in, const std::string &out)
{
	if (same_file(in, out)) {
		std::printf("Input and output are the same file!\n");
		return -1;
	}
	auto file = read_input(in, max_file);
	if (!file) {
		return -1;
	}
	if (file->size() <= 4) {
		std::printf("Size is wrong!\n");
		return -1;
	}
	uint32_t length = get_le32(file->data());
	if (length > max_text) {
		std::printf("Size is wrong!\n");
		return -1;
	}
	// One spare byte: a stream longer than the length word then shows as a mismatch.
	std::vector<unsigned char> text(static_cast<size_t>(length) + 1);
	uLongf text_size = static_cast<uLongf>(text.size());
	int result = uncompress(text.data(), &text_size, file->data() + 4, static_cast<uLong>(file->size() - 4));
	if (result != Z_OK || text_size != length) {
		std::printf("Error uncompressing!\n");
		return -1;
	}
	text.resize(length);
	if (!write_output(out, text)) {
		return -1;
	}
	return static_cast<long>(length) + 4;
}

std::optional<int> run_save_tool(const std::vector<std::string> &args)
{
	for (size_t i = 0; i + 2 < args.size(); i++) {
		if (args[i] == "+compress-save") {
			return do_compress(args[i + 1], args[i + 2], true) < 0 ? 1 : 0;
		}
		if (args[i] == "+decompress-save") {
			return do_decompress(args[i + 1], args[i + 2]) < 0 ? 1 : 0;
		}
	}
	return std::nullopt;
}
