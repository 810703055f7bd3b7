// What SDL events do to the World, fed by hand (no window needed): keys and
// their names, movement axes, buttons, mouse deltas and wheel, touches as the
// pointer, the game controller, and the device notices.
#include <SDL2/SDL.h>

#include "engine/window.h"
#include "render/window_backend.h"
#include "render_fixture.h"

using eng::Window;

namespace {

// The event is zeroed first, here and in the helpers below, so fields a test does not set hold no
// leftovers. SDL reports both the key's meaning and its place on the keyboard, so both are filled
// in.
SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode sc, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The two numbers are the event's data: a size change carries width and height in them, while
// focus and close events leave them 0.
SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

// SDL counts y downwards, so a negative dy is a move up. The last argument names the mouse it came
// from; SDL_TOUCH_MOUSEID there marks a mouse event made from a touch.
SDL_Event Motion(int x, int y, int dx, int dy, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

SDL_Event Button(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A flipped wheel reports its y with the sign reversed, and the direction field is what tells the
// window so.
SDL_Event Wheel(int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// Touch positions are fractions of the screen from 0 to 1, not pixels. The type chooses between
// finger down, motion and up.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The value is SDL's raw one, from -32768 to 32767, with y growing as the stick is pulled back.
SDL_Event Stick(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

SDL_Event PadButton(bool down, Uint8 button) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = button;
  return e;
}

// For events that say everything by their type, such as quitting or low memory.
SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Writes down each notice it gets, in order, so a test can compare the whole run with one list. It
// must be attached to an object in the world to hear anything.
class Notices : public eng::Component {
 public:
  std::vector<std::string> seen;
  // The world's save points go into the same journal ("save: why").
  void Journal(eng::World& world) {
    // The callback holds this object's address, so the component has to be alive whenever the
    // world reaches a save point. A test that never calls Journal sees notices only.
    world.SetSavePoint([this](const char* why) { seen.push_back(std::string("save: ") + why); });
  }
  void OnFocusChange(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnPauseChange(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  void OnLowMemory() override { seen.push_back("low memory"); }
};

}  // namespace

// The keyboard's back key on phones goes by the name "escape" too, so game code needs to ask for
// one name only.
TEST(WindowEvents, KeysByNameDriveTheMovementAxesAndButtons) {
  // What pressing one key should do: the name it is known by, and the axis with its value or the
  // button it drives, if it has one.
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode sc;
    const char* name;
    const char* axis;  // or nullptr
    float value;
    const char* button;  // or nullptr
  } cases[] = {
      {SDLK_w, SDL_SCANCODE_W, "w", "Vertical", 1, nullptr},
      {SDLK_s, SDL_SCANCODE_S, "s", "Vertical", -1, nullptr},
      {SDLK_UP, SDL_SCANCODE_UP, "up", "Vertical", 1, nullptr},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, "down", "Vertical", -1, nullptr},
      {SDLK_a, SDL_SCANCODE_A, "a", "Horizontal", -1, nullptr},
      {SDLK_d, SDL_SCANCODE_D, "d", "Horizontal", 1, nullptr},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, "left", "Horizontal", -1, nullptr},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, "right", "Horizontal", 1, nullptr},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, "space", nullptr, 0, "Jump"},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "left shift", nullptr, 0, "Fire1"},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "escape", nullptr, 0, nullptr},
      {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, "escape", nullptr, 0, nullptr},  // the phone's back key
      {SDLK_p, SDL_SCANCODE_P, "p", nullptr, 0, nullptr},
      {SDLK_F11, SDL_SCANCODE_F11, "f11", nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world and window for each key, so one case cannot leave a key held for the next.
    eng::World world;
    Window window;
    window.FeedEvent(Key(true, c.sym, c.sc), world);
    EXPECT_TRUE(world.input.KeyHeld(c.name));
    EXPECT_TRUE(world.input.KeyWentDown(c.name));
    if (c.axis) {
      EXPECT_EQ(world.input.Axis(c.axis), c.value);
    }
    if (c.button) {
      EXPECT_TRUE(world.input.ButtonHeld(c.button));
      EXPECT_TRUE(world.input.ButtonWentDown(c.button));
    }
    // A key must press its own button and no other; keys without a button must leave all three
    // alone.
    for (const char* other : {"Jump", "Fire1", "Fire2"})
      if (!c.button || std::string(other) != c.button) {
        EXPECT_FALSE(world.input.ButtonHeld(other)) << other;
      }

    // Ends the frame so that the first press no longer counts as new. Otherwise the check after
    // the repeat would still see the earlier press.
    world.input.EndFrame();
    window.FeedEvent(Key(true, c.sym, c.sc, /*repeat=*/true), world);
    EXPECT_FALSE(world.input.KeyWentDown(c.name)) << "key repeat is not a new press";
    window.FeedEvent(Key(false, c.sym, c.sc), world);
    EXPECT_FALSE(world.input.KeyHeld(c.name));
    if (c.axis) {
      EXPECT_EQ(world.input.Axis(c.axis), 0);
    }
    if (c.button) {
      EXPECT_FALSE(world.input.ButtonHeld(c.button));
      EXPECT_TRUE(world.input.ButtonWentUp(c.button));
    }
  }
}

// An axis is worked out from all the keys still held, not from the last event alone.
TEST(WindowEvents, OpposingAndDoubledKeysCombine) {
  eng::World world;
  Window window;
  window.FeedEvent(Key(true, SDLK_w, SDL_SCANCODE_W), world);
  window.FeedEvent(Key(true, SDLK_s, SDL_SCANCODE_S), world);
  // Forward gives 1 and back gives -1, so the two cancel out to 0.
  EXPECT_EQ(world.input.Axis("Vertical"), 0);
  window.FeedEvent(Key(false, SDLK_s, SDL_SCANCODE_S), world);
  window.FeedEvent(Key(true, SDLK_UP, SDL_SCANCODE_UP), world);
  // Up and W drive the same direction. Letting go of one must not clear the axis while the other
  // is still down.
  window.FeedEvent(Key(false, SDLK_UP, SDL_SCANCODE_UP), world);
  EXPECT_EQ(world.input.Axis("Vertical"), 1) << "W is still held";
  window.FeedEvent(Key(true, SDLK_d, SDL_SCANCODE_D), world);
  EXPECT_EQ(world.input.Axis("Horizontal"), 1);
  // The on-screen stick writes its own source; the larger value wins.
  world.input.SetAxisFrom("touch", "Horizontal", -0.4f);
  // The key's 1 beats the stick's -0.4 because it is larger in size. Once the key is up the -0.4
  // beats 0, so size counts here and not sign.
  EXPECT_EQ(world.input.Axis("Horizontal"), 1);
  window.FeedEvent(Key(false, SDLK_d, SDL_SCANCODE_D), world);
  EXPECT_FLOAT_EQ(world.input.Axis("Horizontal"), -0.4f);
}

TEST(WindowEvents, MouseMovesThePointerAndGivesScaledDeltas) {
  eng::World world;
  Window window;
  window.FeedEvent(Motion(100, 200, 10, -5), world);
  window.FeedEvent(Motion(103, 198, 3, -2), world);
  // The position comes from the latest event, while the deltas of both events add up.
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(103, 198));
  // A pixel counts as a tenth: 10 + 3 gives 1.3. For y, -5 and -2 make -7, and the sign is turned
  // round to give 0.7.
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse X"), 1.3f);
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse Y"), 0.7f) << "moving up is positive";
  // Wheel steps are scaled by a tenth as well, so 2 steps give 0.2.
  window.FeedEvent(Wheel(2), world);
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse ScrollWheel"), 0.2f);
  // Deltas belong to one frame. Without this the flipped wheel below would be added to the 0.2
  // already there.
  world.input.EndFrame();
  EXPECT_EQ(world.input.Axis("Mouse X"), 0);
  // One step the flipped way counts as -1, and a tenth of that is the -0.1 expected.
  window.FeedEvent(Wheel(1, /*flipped=*/true), world);
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse ScrollWheel"), -0.1f);

  // SDL numbers the buttons left, middle, right, but the input counts left 0, right 1, middle 2,
  // so the index is not simply SDL's number less one.
  struct Case {
    Uint8 button;
    int index;
    bool fire2;
  } cases[] = {{SDL_BUTTON_LEFT, 0, false}, {SDL_BUTTON_RIGHT, 1, true}, {SDL_BUTTON_MIDDLE, 2, false}};
  for (const Case& c : cases) {
    // A press carries a position too, and the pointer must go there without a motion event.
    window.FeedEvent(Button(true, c.button, 5, 6), world);
    EXPECT_TRUE(world.input.PointerHeld(c.index)) << c.index;
    EXPECT_TRUE(world.input.PointerWentDown(c.index)) << c.index;
    EXPECT_EQ(world.input.ButtonHeld("Fire2"), c.fire2) << c.index;
    EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(5, 6));
    window.FeedEvent(Button(false, c.button, 5, 6), world);
    EXPECT_FALSE(world.input.PointerHeld(c.index));
    EXPECT_FALSE(world.input.ButtonHeld("Fire2"));
    // Clears this press, so the next case finds nothing that went down earlier.
    world.input.EndFrame();
  }

  // Mouse events SDL makes up from touches are left to the touch handling.
  window.FeedEvent(Motion(900, 900, 50, 50, SDL_TOUCH_MOUSEID), world);
  window.FeedEvent(Button(true, SDL_BUTTON_LEFT, 900, 900, SDL_TOUCH_MOUSEID), world);
  // Position, delta and button all stay as the real mouse left them, so a touch is not counted
  // twice.
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(5, 6));
  EXPECT_EQ(world.input.Axis("Mouse X"), 0);
  EXPECT_FALSE(world.input.PointerHeld(0));
}

TEST(WindowEvents, TheFirstFingerIsThePointer) {
  eng::World world;
  // Touches come as fractions, so the size must be known first: 0.5 of 1280 is 640 and 0.25 of 720
  // is 180.
  world.device().SetScreenSize(1280, 720);
  Window window;
  window.FeedEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), world);
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(640, 180));
  EXPECT_TRUE(world.input.PointerWentDown(0));
  // Finger 8 lands while finger 7 is down, so neither its landing nor its moves may shift the
  // pointer.
  window.FeedEvent(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), world);
  window.FeedEvent(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f), world);
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(640, 180)) << "a second finger is ignored";
  window.FeedEvent(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f), world);
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(320, 360));
  // Lifting the ignored finger must not release the pointer, which still belongs to finger 7.
  window.FeedEvent(Finger(SDL_FINGERUP, 8, 0.8f, 0.8f), world);
  EXPECT_TRUE(world.input.PointerHeld(0));
  window.FeedEvent(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f), world);
  EXPECT_FALSE(world.input.PointerHeld(0));
  // The next touch, whatever its id, is the pointer again.
  window.FeedEvent(Finger(SDL_FINGERDOWN, 8, 0.0f, 1.0f), world);
  // Finger 8 was ignored before but now comes first, so it counts. The fraction 1.0 maps to 720,
  // the very bottom edge.
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(0, 720));
  EXPECT_TRUE(world.input.PointerHeld(0));
}

TEST(WindowEvents, GameControllerMovesJumpsFiresAndLooks) {
  eng::World world;
  Window window;
  // Full deflection has to reach exactly 1, so that a stick is as fast as a key.
  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_LEFTX, 32767), world);
  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, -32767), world);
  EXPECT_FLOAT_EQ(world.input.Axis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(world.input.Axis("Vertical"), 1) << "stick pushed away is forward";
  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_LEFTX, 3000), world);  // inside the dead zone
  EXPECT_EQ(world.input.Axis("Horizontal"), 0);
  // Raw, this is half of the stick's way, about -0.5. The result has to be weaker than that but
  // stronger than -0.3, so the raw fraction itself would fail the check.
  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_LEFTX, -16384), world);
  float half = world.input.Axis("Horizontal");
  EXPECT_LT(half, -0.3f);
  EXPECT_GT(half, -0.5f);

  // On the controller, A stands for Jump and X for Fire1, the same buttons the space bar and left
  // shift press.
  window.FeedEvent(PadButton(true, SDL_CONTROLLER_BUTTON_A), world);
  window.FeedEvent(PadButton(true, SDL_CONTROLLER_BUTTON_X), world);
  EXPECT_TRUE(world.input.ButtonWentDown("Jump"));
  EXPECT_TRUE(world.input.ButtonHeld("Fire1"));
  window.FeedEvent(PadButton(false, SDL_CONTROLLER_BUTTON_A), world);
  EXPECT_FALSE(world.input.ButtonHeld("Jump"));

  EXPECT_FALSE(world.input.ButtonHeld("Fire2"));
  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767), world);
  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_RIGHTY, 32767), world);
  // A stick held still sends no further events, so looking cannot rest on events alone. This call
  // turns the stick's present position into movement for the time given: half a second at full
  // tilt gives half the look speed.
  window.UpdateHeldControls(world, 0.5f);
  EXPECT_TRUE(world.input.ButtonWentDown("Fire2")) << "looking with the stick holds Fire2";
  float speed = eng::DefaultWindowSettings().stickLookSpeed;
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse X"), speed * 0.5f);
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse Y"), -speed * 0.5f) << "stick pulled back looks down";
  // Clears the frame's deltas and new presses, so the next reading is the second step alone: a
  // quarter of the speed, with Fire2 held but no longer newly pressed.
  world.input.EndFrame();
  window.UpdateHeldControls(world, 0.25f);
  EXPECT_FALSE(world.input.ButtonWentDown("Fire2"));
  EXPECT_TRUE(world.input.ButtonHeld("Fire2"));
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse X"), speed * 0.25f);

  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0), world);
  window.FeedEvent(Stick(SDL_CONTROLLER_AXIS_RIGHTY, 0), world);
  // The frame must end before the next update, or the last step's look movement would still be on
  // the axis.
  world.input.EndFrame();
  // Fire2 is let go here, when the update finds the stick back in the middle.
  window.UpdateHeldControls(world, 0.25f);
  EXPECT_FALSE(world.input.ButtonHeld("Fire2"));
  EXPECT_TRUE(world.input.ButtonWentUp("Fire2"));
  EXPECT_EQ(world.input.Axis("Mouse X"), 0);
}

TEST(WindowEvents, DeviceNoticesReachTheWorld) {
  eng::World world;
  world.log.SetCapture(true);
  // Journal is not called in this test, so the list below has notices only and no save lines.
  auto* notices = world.CreateObject("listener")->Attach<Notices>();
  Window window;

  window.FeedEvent(Key(true, SDLK_w, SDL_SCANCODE_W), world);
  window.FeedEvent(Key(true, SDLK_SPACE, SDL_SCANCODE_SPACE), world);
  window.FeedEvent(Button(true, SDL_BUTTON_RIGHT, 1, 1), world);
  // Keys released while another window has the focus are never reported here, so holding on to
  // them would leave the player walking. The checks cover a key, its axis, both kinds of button
  // and the pointer.
  window.FeedEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), world);
  EXPECT_FALSE(world.input.KeyHeld("w")) << "losing focus lets go of every key";
  EXPECT_EQ(world.input.Axis("Vertical"), 0);
  EXPECT_FALSE(world.input.ButtonHeld("Jump"));
  EXPECT_FALSE(world.input.ButtonHeld("Fire2"));
  EXPECT_FALSE(world.input.PointerHeld(1));
  window.FeedEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), world);
  window.FeedEvent(Plain(SDL_APP_LOWMEMORY), world);
  // F9 plays a low memory warning from the keyboard, which is why "low memory" appears twice in a
  // row below.
  window.FeedEvent(Key(true, SDLK_F9, SDL_SCANCODE_F9), world);
  // The focus was back by now, so going to the background has to take it away again before the
  // pause. The return undoes the two in reverse: resume, then focus.
  window.FeedEvent(Plain(SDL_APP_DIDENTERBACKGROUND), world);
  window.FeedEvent(Plain(SDL_APP_DIDENTERFOREGROUND), world);
  EXPECT_EQ(notices->seen, (std::vector<std::string>{"blur", "focus", "low memory", "low memory", "blur", "pause",
                                                     "resume", "focus"}));

  // The new size goes to the world's device, the same place touch positions are scaled from.
  window.FeedEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 600), world);
  EXPECT_EQ(world.device().screenWidth(), 1024);
  EXPECT_EQ(world.device().screenHeight(), 600);

  // F8 toggles a simulated network loss, on any device.
  EXPECT_NE(world.device().reachability(), eng::Reachability::Offline);
  window.FeedEvent(Key(true, SDLK_F8, SDL_SCANCODE_F8), world);
  EXPECT_EQ(world.device().reachability(), eng::Reachability::Offline);
  // The key is let go and pressed again because the switch happens on a new press; the release
  // itself changes nothing.
  window.FeedEvent(Key(false, SDLK_F8, SDL_SCANCODE_F8), world);
  window.FeedEvent(Key(true, SDLK_F8, SDL_SCANCODE_F8), world);
  EXPECT_NE(world.device().reachability(), eng::Reachability::Offline);

  // F11 without a window does nothing (and does not crash).
  window.FeedEvent(Key(true, SDLK_F11, SDL_SCANCODE_F11), world);
  EXPECT_FALSE(window.fullscreen());

  EXPECT_FALSE(world.device().quitRequested());
  window.FeedEvent(Plain(SDL_QUIT), world);
  EXPECT_TRUE(world.device().quitRequested());

  // The first world has already been asked to quit, so only a new one can show that the close
  // event does it.
  eng::World other;
  window.FeedEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE), other);
  EXPECT_TRUE(other.device().quitRequested()) << "closing the window quits";
}

// The phone's app events, in the orders the phone sends them, and what the
// game hears: a table of event runs and the journal of notices and saves.
TEST(WindowEvents, ThePhonesAppEventsGiveNoticesAndSavesInOrder) {
  // The events are built once and copied into the table, so the rows read as plain sequences.
  const SDL_Event lost = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), gained = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  const SDL_Event will_bg = Plain(SDL_APP_WILLENTERBACKGROUND), did_bg = Plain(SDL_APP_DIDENTERBACKGROUND);
  const SDL_Event will_fg = Plain(SDL_APP_WILLENTERFOREGROUND), did_fg = Plain(SDL_APP_DIDENTERFOREGROUND);
  const SDL_Event low = Plain(SDL_APP_LOWMEMORY), end = Plain(SDL_APP_TERMINATING);
  // The reasons the world gives at its save points. A save follows each blur and each pause, so
  // progress is stored even if the app never comes back.
  const std::string s_blur = "save: the focus was lost", s_pause = "save: the game was paused";
  // A run of events, what should be heard in order, and whether the app should quit at the end.
  // Quitting is false unless a row says otherwise.
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::string> heard;
    bool quits = false;
  };
  // Leaving is told once however many events announce it. In the first row the lost focus, will_bg
  // and did_bg give one blur and one pause between them; in the second, did_bg alone gives both.
  // Likewise, two low memory events while away become one notice, told after the focus. A focus
  // gained while away is held back until the app returns, so the game never hears focus before
  // resume.
  const std::vector<Case> cases = {
      {"to the background and back, with the window's focus events around it",
       {lost, will_bg, did_bg, will_fg, did_fg, gained},
       {"blur", s_blur, "pause", s_pause, "resume", "focus"}},
      {"only the did-events (no will-events)", {did_bg, did_fg}, {"blur", s_blur, "pause", s_pause, "resume", "focus"}},
      {"a focus gain while away waits for the return",
       {will_bg, gained, did_fg},
       {"blur", s_blur, "pause", s_pause, "resume", "focus"}},
      {"low memory in play is told at once", {low}, {"low memory"}},
      {"low memory while away is told after the focus is back",
       {will_bg, low, low, did_fg},
       {"blur", s_blur, "pause", s_pause, "resume", "focus", "low memory"}},
      {"a return without having left tells nothing", {will_fg, did_fg}, {}},
      {"the system ends the app in play: away, saved, quit",
       {end},
       {"blur", s_blur, "pause", s_pause, "save: the app is being closed"},
       true},
      {"the system ends the app while away: saved, quit",
       {will_bg, end},
       {"blur", s_blur, "pause", s_pause, "save: the app is being closed"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whether the app is away carries over from event to event, so each run gets its own world and
    // window.
    eng::World world;
    world.log.SetCapture(true);
    auto* notices = world.CreateObject("listener")->Attach<Notices>();
    // Must come before the events, or the first saves would go unrecorded.
    notices->Journal(world);
    Window window;
    // Holds a key before the run so that letting go can be seen at the end.
    window.FeedEvent(Key(true, SDLK_w, SDL_SCANCODE_W), world);
    for (const SDL_Event& e : c.events) window.FeedEvent(e, world);
    EXPECT_EQ(notices->seen, c.heard);
    EXPECT_EQ(world.device().quitRequested(), c.quits);
    // Asked only of the runs that start by leaving. In the others the app stays in play and
    // nothing is said about the key.
    if (!c.heard.empty() && c.heard[0] == "blur") {
      EXPECT_FALSE(world.input.KeyHeld("w")) << "leaving lets go of keys";
    }
  }
}

// The phone's controls on the desktop: the mouse is one finger, the keyboard
// is off but for the back key.
TEST(WindowEvents, PhoneControlsMakeTheMouseOneFingerAndSilenceTheKeyboard) {
  eng::World world;
  world.log.SetCapture(true);
  Window window;
  // Set before any event is fed, so not even the first key gets through as a keyboard key.
  window.SetPhoneControls(true);
  window.FeedEvent(Key(true, SDLK_w, SDL_SCANCODE_W), world);
  window.FeedEvent(Key(true, SDLK_SPACE, SDL_SCANCODE_SPACE), world);
  window.FeedEvent(Key(true, SDLK_F9, SDL_SCANCODE_F9), world);
  window.FeedEvent(Key(true, SDLK_F8, SDL_SCANCODE_F8), world);
  EXPECT_FALSE(world.input.KeyHeld("w"));
  EXPECT_EQ(world.input.Axis("Vertical"), 0);
  EXPECT_FALSE(world.input.ButtonHeld("Jump"));
  // Looks for the shortcut's own log line; the network check below does the same for F8, which
  // would have switched to offline.
  EXPECT_FALSE(world.log.Contains("low memory (F9)")) << "no keyboard shortcuts";
  EXPECT_NE(world.device().reachability(), eng::Reachability::Offline);
  window.FeedEvent(Key(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), world);
  EXPECT_TRUE(world.input.KeyHeld("escape")) << "the back key still works";

  window.FeedEvent(Motion(100, 50, 7, 3), world);
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(100, 50));
  // Without phone controls these 7 pixels would give 0.7. The pointer still moves, as the line
  // above shows.
  EXPECT_EQ(world.input.Axis("Mouse X"), 0) << "a finger does not look around";
  // A finger has no second button, so the right one must press neither the pointer's button 1 nor
  // Fire2.
  window.FeedEvent(Button(true, SDL_BUTTON_RIGHT, 100, 50), world);
  EXPECT_FALSE(world.input.PointerHeld(1));
  EXPECT_FALSE(world.input.ButtonHeld("Fire2"));
  window.FeedEvent(Wheel(2), world);
  EXPECT_EQ(world.input.Axis("Mouse ScrollWheel"), 0);
  // Pressed away from the last motion, to show that the pointer jumps to where the finger lands.
  window.FeedEvent(Button(true, SDL_BUTTON_LEFT, 120, 60), world);
  EXPECT_TRUE(world.input.PointerHeld(0)) << "the left button is the finger";
  EXPECT_EQ(world.input.pointerPosition(), eng::Vec2(120, 60));
}
