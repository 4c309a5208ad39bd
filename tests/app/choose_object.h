#pragma once
// Choosing an object in the running program as the user does: its node in
// the objects tree activated, the deferred selection run to its end.
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/wired_program.h"
#include "data/objects.h"
#include "data/windows/objects_tree.h"
#include "monitor/track_monitor.h"
#include "tests/support/object_node.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace corvane::test {

inline void chooseObject(WiredProgram& wired, qint32 idObj)
{
    ObjectsTree* tree = wired.objects().tree();
    ASSERT_NE(tree, nullptr);
    const int position = wired.program().objects().ind_from_id_obj(idObj);
    const QModelIndex node = objectNode(*tree, position);
    ASSERT_TRUE(node.isValid());
    tree->treeView()->setCurrentIndex(node);
    emit tree->activated(node.row());
    QElapsedTimer t;
    t.start();
    while (tree->tmSelect().isActive() && t.elapsed() < testCapMs(kHangCapMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(wired.monitor().monitor.controller.waitIdle());
    ASSERT_EQ(wired.monitor().selectedObject(), position);
}

}  // namespace corvane::test
