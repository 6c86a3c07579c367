; a comment line
(+ 1
   2)
(nosuch-function)
(defmodule X
  (export ?ALL))
   (get-current-module)
