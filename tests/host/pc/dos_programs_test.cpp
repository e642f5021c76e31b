/*
 * Calls the emulated DOS by register and checks what a program finds while it runs and what is
 * left when it has ended. A test puts its files and settings into the workstation, powers it on
 * and then issues calls. Results stay in the shared registers r, so a line that reads r belongs to
 * the call before it, and no other call may come between them.
 */
#include "host/pc/dos_fixture.h"
#include "machine/bios.h"

namespace test {
namespace {

using namespace machine;
using namespace std::string_view_literals;

class DosPrograms : public DosTest {
 protected:
  Psp& psp() { return call({.ax = 0x6200}), at<Psp>(far_ptr(r.bx)); }
  // No block can have FFFFh paragraphs, so the request fails and DOS gives the size of the largest
  // free one in BX.
  u16 largest_block() { return call({.ax = 0x4800, .bx = 0xFFFF}), r.bx; }
};

TEST_F(DosPrograms, MemoryBlocksSplitMergeAndGrow) {
  workstation.power_on();
  const u16 all = largest_block();
  const u16 first = call({.ax = 0x4800, .bx = 10});
  const u16 second = call({.ax = 0x4800, .bx = 10});
  EXPECT_EQ(second, first + 11);
  EXPECT_EQ(call({.ax = 0x4A00, .bx = 11, .es = first}), error(8));
  EXPECT_EQ(r.bx, 10);
  EXPECT_EQ(call({.ax = 0x4900, .es = u16(first + 1)}), error(9));
  EXPECT_GE(call({.ax = 0x4900, .es = second}), 0);
  EXPECT_GE(call({.ax = 0x4A00, .bx = 100, .es = first}), 0);
  // The grown block takes 100 paragraphs, and a header takes one more.
  EXPECT_EQ(largest_block(), all - 101);

  call({.ax = 0x5200});
  u16 header = at<le16>(far_ptr(r.es, r.bx - 2));
  while (at<MemoryBlock>(far_ptr(header)).type == 'M') {
    header += at<MemoryBlock>(far_ptr(header)).size + 1;
  }
  // A header lies one paragraph before its block, so from first - 1 the walk goes on by 100 + 1
  // and ends here.
  EXPECT_EQ(header, first + 100);
  at<MemoryBlock>(far_ptr(header)).type = 0;
  EXPECT_EQ(call({.ax = 0x4800, .bx = 1}), error(7));
}

TEST_F(DosPrograms, AProgramGetsACopyOfTheMasterEnvironment) {
  workstation.environment = {"A=1", "B=2"};
  workstation.program = R"(C:\P.EXE)";
  workstation.power_on();
  call({.ax = 0x352E});
  // Offset 2 is the value in A=1. The program got its own copy at the start, so that one keeps the
  // 1.
  at<char>(far_ptr(at<Psp>(far_ptr(r.es)).environment, 2)) = '5';

  constexpr auto kOwn = "A=1\0B=2\0\0\1\0C:\\P.EXE\0"sv;
  EXPECT_EQ(as_text(memory(far_ptr(psp().environment), kOwn.size())), kOwn);
  EXPECT_THAT(workstation.pc().master_environment(), testing::ElementsAre("A=5", "B=2"));
}

TEST_F(DosPrograms, TheEndTidiesUpAndWhatUnwindsIsRefused) {
  workstation.write(R"(C:\A)", "kept");
  workstation.power_on();
  const u16 all = largest_block();
  const FarPtr handler = vector_slot(0x24);
  bool closed_before_the_routine = false;
  // Mode 12h denies all other access, so this open succeeds only if the handle that the program
  // left open is closed by now.
  const FarPtr routine = workstation.pc().board().add_routine(
      [&](Registers&) { closed_before_the_routine = call({.ax = 0x3D12}, "A") >= 0; });

  const pc::Ending ending = workstation.run([&] {
    Registers remove{.ax = 0x4100};
    remove.set_ds_dx(put("A", 0x300));
    // The deleter runs when the lambda's locals are destroyed, even for a null pointer. Its delete
    // call must fail, or A would be missing below.
    const std::shared_ptr<void> unwinding(nullptr, [&](void*) { call_dos(remove); });
    call({.ax = 0x3D12}, "A");
    call({.ax = 0x4800, .bx = 100});
    call({.ax = 0x2524}, "");
    psp().terminate_address = routine;
    return call({.ax = 0x4CD6});
  });
  EXPECT_EQ(ending.exit_code, 214);
  EXPECT_FALSE(ending.restart);
  EXPECT_TRUE(closed_before_the_routine);
  EXPECT_EQ(call({.ax = 0x3D12}, "A"), 5);
  EXPECT_EQ(largest_block(), all);
  EXPECT_EQ(vector_slot(0x24), handler);
  EXPECT_EQ(workstation.read(R"(C:\A)"), "kept");

  EXPECT_TRUE(workstation.run([&] { return machine::call(bios::kRestartEntry, r), 0; }).restart);
  EXPECT_EQ(largest_block(), all);
}

TEST_F(DosPrograms, AChildInheritsHandlesAndLeavesThemOpen) {
  workstation.write(R"(C:\A)", "abc");
  workstation.power_on();
  ASSERT_EQ(call({.ax = 0x3D00}, "A"), 5);
  // Bit 7 of the mode keeps this handle from a child. Handle 5 is shared with its file position,
  // so the parent goes on at b.
  ASSERT_EQ(call({.ax = 0x3D80}, "A"), 6);
  int exit_code = 0;
  begin_program(workstation.pc().dos(), call({.ax = 0x4800, .bx = 0x100}),
                *pc::dos::make_environment({}, "CHILD"),
                [&](pc::dos::Exit exit) { exit_code = exit.code; });
  EXPECT_EQ(read(5, 1), "a");
  EXPECT_EQ(read(6, 1), "error 6");
  call({.ax = 0x4C07});
  EXPECT_EQ(exit_code, 7);
  EXPECT_EQ(read(5, 1), "b");
  EXPECT_EQ(read(6, 1), "a");
}

TEST_F(DosPrograms, PollingTheClockLetsTimePass) {
  workstation.power_on();
  EXPECT_EQ(call({.ax = 0x2B00, .cx = 1999, .dx = 0x021E}), 0x2BFF);
  EXPECT_EQ(call({.ax = 0x2B00, .cx = 1999, .dx = 0x0C1F}), 0x2B00);
  EXPECT_EQ(call({.ax = 0x2D00, .cx = 0x173B}), 0x2D00);
  // From 23:59 the polls must add up to at least 60 seconds, about 9 ms each.
  for (int polls = 0; polls < 7000; ++polls) call({.ax = 0x2C00});
  EXPECT_EQ(call({.ax = 0x2A00}), 0x2A06);  // a Saturday
  EXPECT_EQ(r.cx, 2000);
  EXPECT_EQ(r.dx, 0x0101);
}

TEST_F(DosPrograms, KnowsItsCountry) {
  workstation.config.country = 81;
  workstation.power_on();
  const auto bytes = [](FarPtr address, std::size_t size) {
    return std::string(as_text(memory(address, size)));
  };
  const auto ask = [&](u8 kind, u16 size, u16 country) {
    Registers query{.ax = word(0x65, kind), .bx = 0xFFFF, .cx = size, .dx = country};
    // The filling shows writes beyond the size: when 9 bytes are asked for, the tenth stays 30h,
    // the 0 of the filling.
    query.set_es_di(put("123456789012"));
    return call(query);
  };
  ask(1, 9, 0xFFFF);
  EXPECT_EQ(bytes(scratch(), 10), from_hex("01 26 00 51 00 A4 03 02 00 30"));
  ask(7, 5, 82);
  EXPECT_EQ(bytes(at<FarPtr>(scratch(1)), 6), from_hex("04 00 81 BF 00 00"));
  EXPECT_EQ(ask(1, 41, 999), error(2));
  call({.ax = 0x6300});
  EXPECT_EQ(bytes(r.ds_si(), 6), from_hex("81 9F E0 FC 00 00"));
  call({.ax = 0x3831}, "");
  EXPECT_EQ(bytes(scratch(), 15), from_hex("01 00 44 4D 00 00 00 2E 00 2C 00 2E 00 3A 00"));
}

}  // namespace
}  // namespace test
