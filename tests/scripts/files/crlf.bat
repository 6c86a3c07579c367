(+ 1 2)
(printout t "second line" crlf)
