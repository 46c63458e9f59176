// The event source of the X11 windows: events and the after-events step through the run
// loop, and a connection that breaks ends both once, leaving nothing on the loop.
#include "x_server.h"

#include "ui/poll_run_loop.h"
#include "ui/x11/x11_event_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tindral::ui {
namespace {

using test::XServer;

TEST(X11EventSource, ReadsThroughItsLoopAndStopsOnceWhenTheConnectionBreaks) {
  if (!XServer::ensure()) GTEST_SKIP() << XServer::whyUnavailable();
  EXPECT_EQ(X11EventSource::open(nullptr), nullptr);

  auto loop = std::make_shared<PollRunLoop>();
  auto source = X11EventSource::open(loop);
  ASSERT_NE(source, nullptr);
  int events = 0, batches = 0, lost = 0;
  ASSERT_TRUE(source->start(
      5, [&](const xcb_generic_event_t&) { ++events; }, [&] { ++batches; }, [&] { ++lost; }));
  EXPECT_EQ(loop->watchCount(), 1u);
  EXPECT_EQ(loop->timerCount(), 1u);

  // A window of the source's own connection: mapping it brings an expose event.
  xcb_connection_t* c = source->connection()->get();
  xcb_screen_t* screen = source->connection()->defaultScreen();
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t mask[] = {XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 20, 20, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, mask);
  xcb_map_window(c, window);
  xcb_flush(c);
  ASSERT_TRUE(loop->runUntil([&] { return events > 0 && batches > 0; }, 5000));
  EXPECT_EQ(lost, 0);

  // A request longer than any the server accepts closes the connection on our side.
  std::vector<uint8_t> tooLong(static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 + 64);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(tooLong.size()), tooLong.data());
  xcb_flush(c);
  ASSERT_TRUE(source->connection()->hasError());
  const int batchesBefore = batches;
  loop->runFor(30);
  source->processEvents();  // asked again after the end: nothing happens
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(batches, batchesBefore);
  EXPECT_EQ(loop->watchCount(), 0u);
  EXPECT_EQ(loop->timerCount(), 0u);
  source.reset();
}

}  // namespace
}  // namespace Tindral::ui
