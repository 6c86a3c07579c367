(+ 1 2)
(batch "inner.bat")
(* 2 3)
