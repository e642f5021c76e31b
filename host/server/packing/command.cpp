#include <CLI/CLI.hpp>

#include <iostream>

#include "server/commands.h"
#include "server/packing/pack_folder.h"

namespace server {

void add_pack_command(CLI::App& app) {
  struct Arguments {
    std::string source;
    std::string file;
    PackOptions options;
  };
  const auto given = std::make_shared<Arguments>();
  CLI::App* command = app.add_subcommand("pack", "Pack a folder into a change file");
  command->add_option("SOURCE_DIR", given->source, "The folder; every name in it must be 8.3")
      ->required();
  command
      ->add_option("FILE", given->file,
                   "The change file, written under its 8.3 name in capitals, which workstations "
                   "find in FILESERV")
      ->required();
  command
      ->add_option("--set", given->options.settings,
                   R"(A parameter, such as 'INSTALL.PROGRAM=$(TARGETDIR)\SETUP.EXE')")
      ->type_name("SECTION.KEY=VALUE")
      ->allow_extra_args(false);
  command
      ->add_option("--country", given->options.country,
                   "The workstations' country code, for double-byte file names")
      ->transform(country_code())
      ->capture_default_str();
  command->callback([given] {
    const auto [count, file] = pack_folder(given->source, given->file, given->options);
    std::cout << "packed " << count << (count == 1 ? " file" : " files") << " into "
              << file.string() << '\n';
  });
}

}  // namespace server
