# Start-up of the window program (its test-only twin korekta-bloku-probe,
# which takes the same start-up path and reports its first paint) against
# two Qt Widgets baselines, all measured in the same run: an empty window,
# and one with the window's texts in its font (gui_baseline --texts); time
# from process start to the first painted window, and peak resident memory. Run: cmake --build <dir> --target
# bench_gui_startup (offscreen), or the script itself under xvfb-run with
# --platform xcb.
if(NOT ZORV_BUILD_GUI OR NOT TARGET korekta-bloku-probe)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_executable(gui_baseline ${CMAKE_CURRENT_LIST_DIR}/gui_baseline.cpp)
target_link_libraries(gui_baseline PRIVATE zorv_ui_qt_probe zorv_version)
zorv_warnings(gui_baseline)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND TARGET FMInterfaceDLL)
  add_custom_target(bench_gui_startup
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/gui_startup.py
            --program $<TARGET_FILE:korekta-bloku-probe>
            --library $<TARGET_FILE:FMInterfaceDLL>
            --baseline $<TARGET_FILE:gui_baseline>
    DEPENDS korekta-bloku-probe gui_baseline FMInterfaceDLL
    USES_TERMINAL
    VERBATIM)
endif()
