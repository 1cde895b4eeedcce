// Starts the platform utilities, logs one line per level to the settings folder
// and prints where things went and the system language.
//
//   platform_probe [+organization NAME] [+game NAME] [-logging] [+error-level N]
#include <cstdio>
#include <string>

#include "sprock/sprock.h"
#include "sprock/util.h"

namespace {

std::string text_arg(const std::string &default_value, int argc, char **argv, const std::string &name)
{
	int i = tav::util::check_args(argc, argv, name);
	return i > 0 && i + 1 < argc ? argv[i + 1] : default_value;
}

} // namespace

int main(int argc, char **argv)
{
	using namespace tav;
	sprock::set_default_settings();
	sprock::argc = argc;
	sprock::argv = argv;
	sprock::organization_name = text_arg("Tavrosk", argc, argv, "+organization");
	sprock::game_name = text_arg("Ferrowyn", argc, argv, "+game");
	sprock::logging = util::bool_arg(true, argc, argv, "logging");

	try {
		util::start();
		util::errormsg("error line %d\n", 1);
		util::infomsg("info line %d\n", 2);
		util::debugmsg("debug line %d\n", 3);
		util::verbosemsg("verbose line %d\n", 4);

		std::string folder = util::get_appdata_dir();
		printf("settings folder: %s\n", folder.c_str());
		printf("log file: %s\n", sprock::logging ? (folder + "/log.txt").c_str() : "(logging is off)");
		printf("error level: %d\n", sprock::error_level);
		printf("system language: %s\n", util::get_system_language().c_str());
		printf("touch screen: %s\n", util::system_has_touchscreen() ? "yes" : "no");
		util::end();
	}
	catch (const util::Error &e) {
		fprintf(stderr, "Fatal error: %s\n", e.error_message.c_str());
		return 1;
	}
	return 0;
}
