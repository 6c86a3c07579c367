(readline)
a line of the batch
(read t)

  word rest of the line
(readline t)
