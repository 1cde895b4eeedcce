// The two readers that refill a 64 KiB buffer from a stream: the archive's info lines and the
// JSON stream reader. Both are given well over 64 KiB, with lines and texts across the seams.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "sprock/json.h"
#include "sprock/qva.h"
#include "sprock/sprock.h"

using tav::util::JSON;
using tav::util::QVA;
using test_support::read_stream;
using test_support::zlib_compress;

namespace {

// "gfx/images/scenery/far/away/tile_00042.tga"
std::string entry_name(int i)
{
	char name[64];
	snprintf(name, sizeof name, "gfx/images/scenery/far/away/tile_%05d.tga", i);
	return name;
}

} // namespace

TEST(Long_Reads, an_archive_with_over_64_kib_of_info_lines_opens_every_entry)
{
	tav::sprock::set_default_settings();
	// 2000 lines of 48 or 49 bytes: about 95 KiB; line 1357 straddles the first refill.
	const int count = 2000;
	std::string area, info;
	for (int i = 0; i < count; i++) {
		std::string data = "entry " + std::to_string(i);
		std::string packed = zlib_compress(data);
		area += packed;
		info += std::to_string(data.size()) + " " + std::to_string(packed.size()) + " " + entry_name(i) + "\n";
	}
	ASSERT_EQ(info.size(), 97000u);
	std::string bytes = "QVA2" + std::to_string(area.size()) + "\n" + area + info;
	QVA qva(reinterpret_cast<unsigned char *>(bytes.data()), static_cast<int>(bytes.size()));

	std::vector<std::string> names = qva.get_all_filenames();
	ASSERT_EQ(names.size(), 2000u);
	EXPECT_EQ(names.front(), "gfx/images/scenery/far/away/tile_00000.tga");
	EXPECT_EQ(names.back(), "gfx/images/scenery/far/away/tile_01999.tga");
	// The first entry, those whose lines lie around the 64 KiB seam, and the last.
	struct Case {
		int entry;
		const char *data;
	};
	const Case cases[] = {{0, "entry 0"}, {1356, "entry 1356"}, {1357, "entry 1357"}, {1358, "entry 1358"},
		{1999, "entry 1999"}};
	for (const Case &c : cases) {
		int size = 0;
		SDL_RWops *stream = qva.open(entry_name(c.entry), &size);
		ASSERT_NE(stream, nullptr) << c.entry;
		EXPECT_EQ(read_stream(stream), c.data);
		EXPECT_EQ(size, static_cast<int>(std::string(c.data).size()));
		qva.close(stream);
	}
	for (int i = 0; i < count; i++) {
		SDL_RWops *stream = qva.open(entry_name(i));
		ASSERT_NE(stream, nullptr) << i;
		EXPECT_EQ(read_stream(stream), "entry " + std::to_string(i));
		qva.close(stream);
	}
}

TEST(Long_Reads, a_json_document_of_over_64_kib_reads_whole_from_a_stream_and_leaves_it_after_the_end)
{
	// A party's save-like document: 3000 items, then one text longer than the buffer.
	std::string document = "{\"items\": [";
	for (int i = 0; i < 3000; i++) {
		document += (i ? ", " : "") + std::string("\"item number ") + std::to_string(i) + "\"";
	}
	document += "], \"note\": \"" + std::string(70000, 'n') + "\", \"end\": 7}";
	ASSERT_EQ(document.size(), 128923u); // two buffers, the long text across the seam between them
	std::string bytes = document + "\n{\"next\": 1}";
	SDL_RWops *stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
	ASSERT_NE(stream, nullptr);
	{
		JSON json(stream);
		JSON::Node *root = json.get_root();
		ASSERT_NE(root, nullptr);
		JSON::Node *items = root->find("\"items\"");
		ASSERT_NE(items, nullptr);
		ASSERT_EQ(items->children.size(), 3000u);
		EXPECT_EQ(items->children[0]->value, "\"item number 0\"");
		EXPECT_EQ(items->children[2999]->value, "\"item number 2999\"");
		JSON::Node *note = root->find("\"note\"");
		ASSERT_NE(note, nullptr);
		EXPECT_EQ(note->value.size(), 70002u); // with its quotes
		ASSERT_NE(root->find("\"end\""), nullptr);
		EXPECT_EQ(root->find("\"end\"")->value, "7");
	}
	// The next document in the stream is read from where the first ended.
	JSON next(stream);
	ASSERT_NE(next.get_root()->find("\"next\""), nullptr);
	EXPECT_EQ(next.get_root()->find("\"next\"")->value, "1");
	SDL_RWclose(stream);
}
