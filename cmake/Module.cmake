# corvane_module(<name> [DEPS ...])
# One static library per folder: every .cpp at the folder's top level and in
# its windows/ subfolder, plus any .qrc resource files there. New files are
# picked up without editing a CMakeLists.txt.
set(CORVANE_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QStringList> <QtCore/QVector>
  <QtCore/QHash> <QtCore/QMap> <QtCore/QObject> <QtCore/QDateTime>
  <QtCore/QFile> <QtCore/QDir> <QtGui/QImage> <QtGui/QPainter>
  <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMainWindow>
  <QtSql/QSqlDatabase> <QtSql/QSqlQuery>
  <vector> <string> <memory> <functional> <cstdint>)

function(corvane_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(target corvane_${name})
  if(NOT _src)
    # A subsystem whose code has not been written yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS}
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network)
    return()
  endif()
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_DEPS}
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network)
  corvane_use_pch(${target})
endfunction()

function(corvane_use_pch target)
  if(NOT TARGET corvane_pch)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM corvane_pch)
endfunction()

# One shared precompiled header for every library, program and test.
file(WRITE ${CMAKE_BINARY_DIR}/pch_dummy.cpp "// precompiled Qt and std headers\n")
add_library(corvane_pch STATIC ${CMAKE_BINARY_DIR}/pch_dummy.cpp)
target_link_libraries(corvane_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network)
target_precompile_headers(corvane_pch PRIVATE ${CORVANE_PCH_HEADERS})
