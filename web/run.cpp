// SPDX-License-Identifier: MIT
// Running a program in the page: the machine options as the native programs
// take them (the page passes its URL's keys, clock and pace as options), a
// fresh machine, the page's front end. There are no files here: a capture is
// the page's own (its "save PNG" button), so only the machine options matter.
#include "host/run.h"

#include <cstdio>
#include <string>

#include "host/options.h"
#include "platform/machine.h"
#include "web/front_end.h"


namespace host {

int run_program(int argc, char** argv, const ProgramInfo& info, int (*main_flow)()) {
  Options options;
  if (const int status = parse_or_answer(argc, argv, info.name, info.summary, options, info.operands); status >= 0) return status;
  std::string error;

  std::unique_ptr<FrontEnd> front = web::make_page_front_end(options.pace, info.picture);
  if (!front->start(error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 2;
  }
  int status;
  try {
    platform::MachineConfig config;
    config.keys = options.keys;
    config.frozen_time = options.clock;
    config.pace = options.pace;
    platform::Machine machine(std::move(config), front.get(), front.get());
    status = machine.run(main_flow);
  } catch (const Interrupted&) {
    status = kInterruptedStatus;
  }
  front->stop();
  return status;
}

}  // namespace host
