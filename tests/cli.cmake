# Scripted end-to-end checks, run by ctest next to the unit tests. Included
# (optionally) from the top-level CMakeLists.txt. Tests that open a virtual
# display take the lock "virtual_display": two xvfb-run started at once can
# pick the same display number, and the first to finish takes it away from
# the other.

# The window smoke tests in a virtual display: a real window, a small scene,
# 60 frames, a screenshot checked for content. Needs xvfb-run (package xvfb).
find_program(CATGAME_XVFB_RUN xvfb-run)
if(CATGAME_XVFB_RUN AND TARGET test_engine_render)
  add_test(NAME render_window_smoke
           COMMAND ${CMAKE_SOURCE_DIR}/tests/render_smoke.sh $<TARGET_FILE:test_engine_render>)
  set_tests_properties(render_window_smoke PROPERTIES TIMEOUT 300 LABELS "window" RESOURCE_LOCK virtual_display)
endif()

# The test level drawn with the renderer's batching on and off, on both
# rendering paths: the same picture, far fewer draws.
if(CATGAME_XVFB_RUN AND TARGET test_game_look)
  add_test(NAME batching_window
           COMMAND ${CMAKE_SOURCE_DIR}/tests/render_smoke.sh $<TARGET_FILE:test_game_look>)
  set_tests_properties(batching_window PROPERTIES TIMEOUT 300 LABELS "window" RESOURCE_LOCK virtual_display
                       ENVIRONMENT "SMOKE_FILTER=*BatchingShot.*;ASAN_OPTIONS=detect_leaks=0")
endif()

# The menu flow clicked through in a real window (the headless run of the same
# script is tests/game/menus/flow_test.cpp).
if(CATGAME_XVFB_RUN)
  add_test(NAME menu_flow_window COMMAND ${CMAKE_SOURCE_DIR}/tests/menu_flow_window.sh $<TARGET_FILE:catgame>)
  set_tests_properties(menu_flow_window PROPERTIES TIMEOUT 300 LABELS "window" RESOURCE_LOCK virtual_display)
endif()

# What a window draws and what its player did, against headless runs: the
# same GUI rectangles at two screen sizes, and a recorded window session
# replayed headless to the same log and dump (docs/script-format.md).
if(CATGAME_XVFB_RUN)
  add_test(NAME watch_window COMMAND ${CMAKE_SOURCE_DIR}/tests/watch_window.sh $<TARGET_FILE:catgame>)
  set_tests_properties(watch_window PROPERTIES TIMEOUT 600 LABELS "window" RESOURCE_LOCK virtual_display)
endif()

# The wall between the game and the engine's back ends: back-end includes in
# game code fail to compile, the game's objects read no engine-internal or
# back-end header, and the public headers name no back-end type.
find_program(CATGAME_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(CATGAME_PYTHON3 AND TARGET game)
  add_test(NAME game_engine_boundary
           COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/game_boundary_check.py
                   ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_MAKE_PROGRAM})
  # And no game object calls a back end's function (SDL_, gl, al, bt, sqlite3_ ...).
  add_test(NAME game_backend_symbols
           COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/game_symbol_check.py
                   ${CMAKE_BINARY_DIR} ${CMAKE_NM})
endif()

# Every mission scene opens in a window and its winning script wins it there.
# The window tests take turns: two virtual displays starting at once can clash.
# About 1500 frames of the dressed city on software GL: on a loaded machine
# that takes over ten minutes.
if(CATGAME_XVFB_RUN AND TARGET catgame)
  add_test(NAME missions_window
           COMMAND ${CMAKE_SOURCE_DIR}/tests/missions_window.sh $<TARGET_FILE:catgame>)
  set_tests_properties(missions_window PROPERTIES TIMEOUT 1500 LABELS "window" RESOURCE_LOCK virtual_display)
endif()

# The model tool that drops resting clip curves after export (plain Python).
find_program(CATGAME_PYTHON3 python3)
if(CATGAME_PYTHON3)
  add_test(NAME model_prune_clips COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/tools/prune_clips_test.py)
endif()

# The creature content (templates, clips, sounds) is what
# scripts/make-creatures.py makes: a hand edit or a generator left behind shows here.
if(CATGAME_PYTHON3)
  add_test(NAME creature_content_matches_generator
           COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/make-creatures.py --check ${CMAKE_SOURCE_DIR}/content)
endif()

# The other generated content likewise: each generator's --check makes its
# output in a temporary copy of the tree and compares it with what is
# committed, byte for byte (tools/generated_check.py).
if(CATGAME_PYTHON3)
  foreach(check
      "mission_scenes_match_generator|tools/missions/make_scenes.py"
      "menu_scenes_match_generator|tools/scenes/make_menu_scenes.py"
      "achievements_scene_matches_generator|tools/scenes/make_achievements_scene.py"
      "playthrough_matches_generator|tools/shell/make_playthrough.py"
      "ambience_matches_generator|scripts/make-ambience.py")
    string(REPLACE "|" ";" parts "${check}")
    list(GET parts 0 name)
    list(GET parts 1 generator)
    add_test(NAME ${name} COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/${generator} --check)
  endforeach()
  # ImageMagick draws the overlay pictures: skipped with a message without it.
  add_test(NAME overlay_pictures_match_generator
           COMMAND bash ${CMAKE_SOURCE_DIR}/tools/draw-overlay-pictures.sh --check)
  set_tests_properties(overlay_pictures_match_generator PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The models against the glTF 2.0 rules (node and the validator that
# scripts/setup installs; skipped with a message without them).
add_test(NAME model_files_validate COMMAND bash ${CMAKE_SOURCE_DIR}/tests/model_check.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(model_files_validate PROPERTIES SKIP_RETURN_CODE 77)

# The icons and pictures (content/textures/ui/, promo/) are what their generator draws.
if(CATGAME_PYTHON3)
  add_test(NAME icons_match_generator COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/icons/make_icons.py --check)
endif()

# The game on both rendering paths: desktop GL 3.3 and the phone's OpenGL ES
# 3.0 (--gles) draw the same scenes within a small tolerance.
if(CATGAME_XVFB_RUN AND TARGET catgame)
  add_test(NAME gles_window COMMAND ${CMAKE_SOURCE_DIR}/tests/gles_window.sh $<TARGET_FILE:catgame>)
  set_tests_properties(gles_window PROPERTIES TIMEOUT 300 LABELS "window" RESOURCE_LOCK virtual_display)
endif()

# Numbers are read and written the same way on every machine.
if(CATGAME_PYTHON3)
  add_test(NAME number_text_locale
           COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/number_locale_check.py ${CMAKE_SOURCE_DIR})
endif()

# The phone profile in a window: the game's answers to the phone's app events
# (background, foreground, low memory, ending) on the shipped splash and menu,
# and --phone's screen size and density.
if(CATGAME_XVFB_RUN AND TARGET catgame AND TARGET test_game_phone)
  add_test(NAME phone_window
           COMMAND ${CMAKE_SOURCE_DIR}/tests/phone_window.sh $<TARGET_FILE:test_game_phone> $<TARGET_FILE:catgame>)
  set_tests_properties(phone_window PROPERTIES TIMEOUT 300 LABELS "window" RESOURCE_LOCK virtual_display)
endif()

# The installed game: `cmake --install` into a fresh prefix, then the
# installed catgame runs a scene with no --content and must say it chose the
# installed content folder, not the source tree.
if(TARGET catgame)
  add_test(NAME install_layout
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install_check.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/content)
  set_tests_properties(install_layout PROPERTIES TIMEOUT 300
                       ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
