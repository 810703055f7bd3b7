# Scripted end-to-end checks, run by ctest next to the unit tests. Included
# (optionally) from the top-level CMakeLists.txt.

# The window smoke tests in a virtual display: a real window, a small scene,
# 60 frames, a screenshot checked for content. Needs xvfb-run (package xvfb).
find_program(CATGAME_XVFB_RUN xvfb-run)
if(CATGAME_XVFB_RUN AND TARGET test_engine_render)
  add_test(NAME render_window_smoke
           COMMAND ${CMAKE_SOURCE_DIR}/tests/render_smoke.sh $<TARGET_FILE:test_engine_render>)
  set_tests_properties(render_window_smoke PROPERTIES TIMEOUT 300 LABELS "window")
endif()

# The menu flow clicked through in a real window (the headless run of the same
# script is tests/game/menus/flow_test.cpp).
if(CATGAME_XVFB_RUN)
  add_test(NAME menu_flow_window COMMAND ${CMAKE_SOURCE_DIR}/tests/menu_flow_window.sh $<TARGET_FILE:catgame>)
  set_tests_properties(menu_flow_window PROPERTIES TIMEOUT 300 LABELS "window")
endif()

# The creature content (templates, clips, sounds) is what
# scripts/make-creatures.py makes: a hand edit or a generator left behind shows here.
find_program(CATGAME_PYTHON3 python3)
if(CATGAME_PYTHON3)
  add_test(NAME creature_content_matches_generator
           COMMAND ${CATGAME_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/make-creatures.py --check ${CMAKE_SOURCE_DIR}/content)
endif()
