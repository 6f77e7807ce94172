// placeholder so the base library has a source until its first class lands
