namespace menus {}
